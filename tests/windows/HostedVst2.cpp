// The VST 2.4 side of HostedRenderTest.cpp: the plug-in through the small
// host of the host tests (tests/hosts/Vst2Host.h).

#include "HostedPlugin.h"
#include "Vst2Host.h"

#include <cctype>
#include <vector>

namespace
{
    // Case-insensitive equality: strings of different lengths fail at once, then each byte pair is
    // compared after tolower. The cast to unsigned char keeps bytes above 127 from reaching
    // tolower as negative values.
    bool sameName (const std::string& a, const std::string& b)
    {
        if (a.size() != b.size())
            return false;

        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower ((unsigned char) a[i]) != std::tolower ((unsigned char) b[i]))
                return false;

        return true;
    }

    class HostedVst2 final : public vxhosted::HostedPlugin
    {
    public:
        explicit HostedVst2 (const std::string& path) : plugin (path) {}

        bool selectProgram (int program) override
        {
            // An out-of-range index is turned down here and never passed to the plug-in, so the
            // caller learns of it only through the false result.
            if (program < 0 || program >= plugin.effect->numPrograms)
                return false;

            plugin.call (effSetProgram, 0, program);
            return true;
        }

        bool setParameter (const std::string& name, float value) override
        {
            // Each parameter is matched by the name the plug-in reports, ignoring case. The first
            // match wins, so of two parameters with the same name only the lower index can ever be
            // set.
            for (int k = 0; k < plugin.effect->numParams; ++k)
                if (sameName (name, plugin.text (effGetParamName, k)))
                {
                    plugin.set (k, value);
                    return true;
                }

            return false;
        }

        void prepare (double sampleRate, int blockSize) override { plugin.prepare ((float) sampleRate, blockSize); }
        int latency() override                                   { return plugin.effect->initialDelay; }

        void process (float* left, float* right, int numSamples) override
        {
            // left and right carry the input and also receive the output, so the input is copied
            // out first. assign reuses the vectors' existing capacity from block to block.
            inLeft.assign (left, left + numSamples);
            inRight.assign (right, right + numSamples);
            plugin.process (inLeft.data(), inRight.data(), left, right, numSamples);
        }

        vxvst2::Vst2Plugin plugin;

    private:
        std::vector<float> inLeft, inRight;
    };
}

std::unique_ptr<vxhosted::HostedPlugin> vxhosted::loadVst2 (const std::string& path)
{
    auto hosted = std::make_unique<HostedVst2> (path);
    // When the plug-in object ends up with no effect pointer, the caller gets nullptr and the
    // object is destroyed here.
    return hosted->plugin.effect != nullptr ? std::move (hosted) : nullptr;
}
