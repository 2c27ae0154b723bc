#pragma once

// What HostedRenderTest.cpp needs of a plug-in it hosts, whatever its format.
// The VST 2.4 side (HostedVst2.cpp) is compiled apart from the framework,
// whose headers declare a global AEffect of their own.

#include <memory>
#include <string>

namespace vxhosted
{
    struct HostedPlugin
    {
        virtual ~HostedPlugin() = default;

        /** False when there is no such program. */
        virtual bool selectProgram (int program) = 0;

        /** A parameter by its name (any case), value 0..1; false when there
            is no such parameter. */
        virtual bool setParameter (const std::string& name, float value) = 0;

        virtual void prepare (double sampleRate, int blockSize) = 0;
        virtual int latency() = 0;

        /** One processing call, in place. */
        virtual void process (float* left, float* right, int numSamples) = 0;
    };

    /** The VST 2.4 plug-in at path (a DLL), or null when it does not load. */
    std::unique_ptr<HostedPlugin> loadVst2 (const std::string& path);
}
