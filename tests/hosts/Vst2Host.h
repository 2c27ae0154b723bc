/*
 * Loads a VST 2.4 plug-in library and drives it the way a host does: the constructor opens the
 * library, creates the effect through VSTPluginMain with hostCallback and sends effOpen. prepare
 * then sets the sample rate and block size and switches the effect on, process runs it, and the
 * destructor switches it off and closes it. The other members go through the dispatcher or the
 * record's function pointers without checking effect, so a caller checks that effect is not null
 * first. The library is never unloaded.
 */
#pragma once

// A small VST 2.4 host: loads a plug-in (the built one by default) with
// dlopen (LoadLibrary on Windows), creates it through VSTPluginMain with a
// host callback of its own and talks to it through the AEffect record and its
// dispatcher.

#include <pluginterfaces/fst/fst.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#ifdef _WIN32
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

namespace vxvst2
{
    using Effect = t_fstEffect;
    using EntryPoint = Effect* (*) (audioMasterCallback);

    inline t_fstPtrInt hostCallback (Effect*, int opcode, int, t_fstPtrInt, void* const, float)
    {
        // The only question this host answers is its version, 2400 for VST 2.4; every other opcode
        // gets 0.
        return opcode == audioMasterVersion ? 2400 : 0;
    }

   #ifdef _WIN32
    inline void* openLibrary (std::string path)
    {
        // The path is taken by value so that forward slashes can be turned into the backslashes
        // LoadLibraryA expects.
        std::replace (path.begin(), path.end(), '/', '\\');
        return (void*) LoadLibraryA (path.c_str());
    }

    inline void* findSymbol (void* library, const char* name)
    {
        return (void*) GetProcAddress ((HMODULE) library, name);
    }

    /** Why the last load failed. */
    inline std::string loadError()
    {
        // GetLastError holds only the code of the most recent failing call, so this is read right
        // after the failed load.
        return "LoadLibrary error " + std::to_string (GetLastError());
    }
   #else
    // RTLD_NOW resolves every symbol at load time, so an unresolved symbol fails here rather than
    // at the first call; RTLD_LOCAL keeps the plug-in's symbols away from later libraries.
    inline void* openLibrary (const std::string& path)             { return dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL); }
    inline void* findSymbol (void* library, const char* name)      { return dlsym (library, name); }
    // dlerror returns null when nothing failed since its last call, and each call clears the
    // message, so a second call gives "".
    inline std::string loadError()                                 { const char* e = dlerror(); return e != nullptr ? e : ""; }
   #endif

    class Vst2Plugin
    {
    public:
       #ifdef VX_VST2_PLUGIN_PATH
        /** The built plug-in (VX_VST2_PLUGIN_PATH). */
        Vst2Plugin() : Vst2Plugin (VX_VST2_PLUGIN_PATH) {}
       #endif

        /** The plug-in at path; effect stays null when it cannot be loaded. */
        explicit Vst2Plugin (const std::string& path)
        {
            library = openLibrary (path);

            if (library == nullptr)
                return;

            // Without the VSTPluginMain symbol, effect stays null and effOpen is not sent.
            if (auto entry = reinterpret_cast<EntryPoint> (findSymbol (library, "VSTPluginMain")))
                effect = entry (hostCallback);

            if (effect != nullptr)
                call (effOpen);
        }

        ~Vst2Plugin()
        {
            if (effect != nullptr)
            {
                // The effect is switched off (value 0) before effClose, whether or not prepare
                // switched it on.
                call (effMainsChanged, 0, 0);
                call (effClose);
            }
            // The library stays loaded: the framework keeps process-wide state.
        }

        t_fstPtrInt call (int opcode, int index = 0, t_fstPtrInt value = 0, void* ptr = nullptr, float opt = 0.0f)
        {
            // Every member that calls the dispatcher depends on effect being non-null.
            return effect->dispatcher (effect, opcode, index, value, ptr, opt);
        }

        std::string text (int opcode, int index = 0)
        {
            // The buffer starts zeroed, so an opcode that writes nothing gives "", and the string
            // ends at the first zero byte the plug-in leaves.
            char buffer[256] = {};
            call (opcode, index, 0, buffer);
            return buffer;
        }

        void prepare (float rate, int blockSize)
        {
            // The rate goes in the float argument and the block size in the integer one; both are
            // set before effMainsChanged with 1 switches the effect on.
            call (effSetSampleRate, 0, 0, nullptr, rate);
            call (effSetBlockSize, 0, blockSize);
            call (effMainsChanged, 0, 1);
        }

        std::vector<char> chunk (int index)
        {
            void* data = nullptr;
            // effGetChunk returns the size and points data at memory the plug-in keeps, so the
            // bytes are copied out; a size of 0 or a null pointer gives an empty vector.
            const auto size = call (effGetChunk, index, 0, &data);
            const auto* bytes = static_cast<const char*> (data);
            return size > 0 && bytes != nullptr ? std::vector<char> (bytes, bytes + size) : std::vector<char>();
        }

        void setChunk (int index, std::vector<char> data)
        {
            // The size travels in the integer argument and the bytes through the pointer; data is
            // a copy, so it lives until this call returns.
            call (effSetChunk, index, (t_fstPtrInt) data.size(), data.data());
        }

        void set (int index, float value)          { effect->setParameter (effect, index, value); }
        float get (int index)                      { return effect->getParameter (effect, index); }

        /** One processReplacing call on separate input and output buffers. */
        void process (float* inLeft, float* inRight, float* outLeft, float* outRight, int numSamples)
        {
            float* in[] = { inLeft, inRight };
            float* out[] = { outLeft, outRight };
            effect->processReplacing (effect, in, out, numSamples);
        }

        void* library = nullptr;
        Effect* effect = nullptr;
    };

    inline std::int32_t fourCC (const char* s)
    {
        // Packs the first four characters big-endian, the first in the top byte; s needs at least
        // four characters.
        return (std::int32_t) (((unsigned) s[0] << 24) | ((unsigned) s[1] << 16) | ((unsigned) s[2] << 8) | (unsigned) s[3]);
    }
}

