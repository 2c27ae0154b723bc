#include "RenderPlot.h"

#include "vxFourier.h"

#include <algorithm>
#include <cmath>

std::vector<double> longTermSpectrum (const std::vector<float>& signal, int length)
{
    const auto n = (size_t) length;
    std::vector<double> power (n / 2 + 1, 0.0);
    std::vector<float> re (n), im (n), window (n);
    vxFourier fourier (length);

    for (size_t i = 0; i < n; ++i)
        window[i] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) n));

    int frames = 0;

    for (size_t start = 0; start + n <= signal.size(); start += n / 2)
    {
        for (size_t i = 0; i < n; ++i)
            re[i] = signal[start + i] * window[i];

        fourier.realFFT (re.data(), im.data());

        for (size_t k = 0; k <= n / 2; ++k)
            power[k] += (double) re[k] * re[k] + (double) im[k] * im[k];

        ++frames;
    }

    if (frames > 0)
        for (auto& p : power)
            p /= frames;

    return power;
}

namespace
{
    const juce::Colour background (0xff1e272a);
    const juce::Colour panel (0xff263236);
    const juce::Colour grid (0xff3a4a4f);
    const juce::Colour text (0xffc9d6d8);
    const juce::Colour leftColour (0xff4fd1c5);
    const juce::Colour rightColour (0xfff2a65a);

    struct Axes
    {
        juce::Rectangle<float> area;
        double minHz, maxHz, minDb, maxDb;

        float x (double hz) const
        {
            const auto t = std::log (hz / minHz) / std::log (maxHz / minHz);
            return area.getX() + (float) t * area.getWidth();
        }

        float y (double db) const
        {
            const auto t = (juce::jlimit (minDb, maxDb, db) - minDb) / (maxDb - minDb);
            return area.getBottom() - (float) t * area.getHeight();
        }
    };

    void drawFrame (juce::Graphics& g, const Axes& axes, const juce::String& heading, double dbStep)
    {
        g.setColour (panel);
        g.fillRect (axes.area);
        g.setFont (12.0f);

        for (double hz : { 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0 })
        {
            if (hz < axes.minHz || hz > axes.maxHz)
                continue;

            const auto x = axes.x (hz);
            g.setColour (grid);
            g.drawVerticalLine ((int) x, axes.area.getY(), axes.area.getBottom());
            g.setColour (text);
            const auto label = hz >= 1000.0 ? juce::String (hz / 1000.0) + "k" : juce::String ((int) hz);
            g.drawText (label, juce::Rectangle<float> (x - 20.0f, axes.area.getBottom() + 2.0f, 40.0f, 14.0f), juce::Justification::centred);
        }

        for (double db = axes.minDb; db <= axes.maxDb + 1.0e-9; db += dbStep)
        {
            const auto y = axes.y (db);
            g.setColour (db == 0.0 ? grid.brighter (0.4f) : grid);
            g.drawHorizontalLine ((int) y, axes.area.getX(), axes.area.getRight());
            g.setColour (text);
            g.drawText (juce::String ((int) db), juce::Rectangle<float> (axes.area.getX() - 40.0f, y - 7.0f, 34.0f, 14.0f), juce::Justification::centredRight);
        }

        g.setColour (text);
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        g.drawText (heading, juce::Rectangle<float> (axes.area.getX(), axes.area.getY() - 20.0f, axes.area.getWidth(), 18.0f), juce::Justification::centredLeft);
        g.setFont (11.0f);
        g.drawText ("Hz", juce::Rectangle<float> (axes.area.getRight() + 4.0f, axes.area.getBottom() - 7.0f, 30.0f, 14.0f), juce::Justification::centredLeft);
        g.drawText ("dB", juce::Rectangle<float> (axes.area.getX() - 40.0f, axes.area.getY() - 20.0f, 34.0f, 14.0f), juce::Justification::centredRight);
    }

    template <typename ValueToDb>
    void drawCurve (juce::Graphics& g, const Axes& axes, size_t bins, double binHz, ValueToDb dbOfBin, juce::Colour colour)
    {
        juce::Path path;
        bool started = false;

        for (size_t k = 1; k < bins; ++k)
        {
            const double hz = (double) k * binHz;

            if (hz < axes.minHz || hz > axes.maxHz)
                continue;

            const juce::Point<float> point (axes.x (hz), axes.y (dbOfBin (k)));

            if (! started)
                path.startNewSubPath (point);
            else
                path.lineTo (point);

            started = true;
        }

        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (1.6f));
    }

    void drawLegend (juce::Graphics& g, juce::Rectangle<float> area)
    {
        g.setFont (12.0f);

        for (auto [label, colour] : { std::pair<const char*, juce::Colour> { "Left", leftColour }, { "Right", rightColour } })
        {
            g.setColour (colour);
            g.fillRect (area.removeFromLeft (18.0f).withSizeKeepingCentre (18.0f, 3.0f));
            g.setColour (text);
            g.drawText (label, area.removeFromLeft (50.0f).withTrimmedLeft (5.0f), juce::Justification::centredLeft);
        }
    }
}

juce::Image drawRenderPlot (const RenderPlotData& data)
{
    juce::Image image (juce::Image::RGB, plotWidth, plotHeight, true);
    juce::Graphics g (image);
    g.fillAll (background);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (18.0f, juce::Font::bold));
    g.drawText (data.title, 20, 10, plotWidth - 40, 24, juce::Justification::centredLeft);
    g.setColour (text);
    g.setFont (12.0f);
    g.drawText (data.subtitle, 20, 34, plotWidth - 40, 16, juce::Justification::centredLeft);

    const double nyquist = data.sampleRate / 2.0;
    const Axes gains { { 70.0f, 85.0f, (float) plotWidth - 100.0f, 210.0f }, 20.0, nyquist, -24.0, 12.0 };
    const Axes spectra { { 70.0f, 355.0f, (float) plotWidth - 100.0f, 240.0f }, 20.0, nyquist, -90.0, 0.0 };

    drawFrame (g, gains, "Gain curves of the filters", 6.0);
    drawFrame (g, spectra, "Long-term spectrum of the output", 10.0);
    drawLegend (g, { (float) plotWidth - 170.0f, 63.0f, 140.0f, 16.0f });
    drawLegend (g, { (float) plotWidth - 170.0f, 333.0f, 140.0f, 16.0f });

    auto gainDb = [] (float gain) { return 20.0 * std::log10 (std::max (1.0e-6, (double) std::abs (gain))); };
    const double gainBinHz = data.sampleRate / (2.0 * (double) (data.leftGain.size() - 1));
    drawCurve (g, gains, data.leftGain.size(), gainBinHz, [&] (size_t k) { return gainDb (data.leftGain[k]); }, leftColour);
    drawCurve (g, gains, data.rightGain.size(), gainBinHz, [&] (size_t k) { return gainDb (data.rightGain[k]); }, rightColour);

    double peak = 1.0e-30;

    for (size_t k = 1; k < data.leftSpectrum.size(); ++k)
        peak = std::max ({ peak, data.leftSpectrum[k], data.rightSpectrum[k] });

    auto powerDb = [peak] (double p) { return 10.0 * std::log10 (std::max (1.0e-30, p) / peak); };
    const double spectrumBinHz = data.sampleRate / (2.0 * (double) (data.leftSpectrum.size() - 1));
    drawCurve (g, spectra, data.leftSpectrum.size(), spectrumBinHz, [&] (size_t k) { return powerDb (data.leftSpectrum[k]); }, leftColour);
    drawCurve (g, spectra, data.rightSpectrum.size(), spectrumBinHz, [&] (size_t k) { return powerDb (data.rightSpectrum[k]); }, rightColour);

    return image;
}
