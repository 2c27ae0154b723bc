/*
 * Checks vxFourier's complex and real transforms against a double-precision direct DFT, within a
 * rounding bound that grows with the length and the signal's energy. It then checks the real
 * transform's mirrored layout, the round trip through realInvFFT, that realInvFFT reads bins 0 to
 * N/2 only, how it treats the imaginary parts at DC and Nyquist, exact results for a constant
 * input, and one length-2 butterfly. The sized tests loop over powers of two and seed their noise
 * from the length, so each size gets its own repeatable signal.
 */
#include "vxFourier.h"
#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
    using Spectrum = std::vector<std::complex<double>>;

    // Reference transform with O(n^2) cost, summed in double so its own rounding is negligible
    // against the float tolerance it is compared with.
    Spectrum directDFT (const std::vector<float>& re, const std::vector<float>& im)
    {
        const size_t n = re.size();
        Spectrum X (n);

        for (size_t k = 0; k < n; ++k)
        {
            std::complex<double> sum;

            for (size_t t = 0; t < n; ++t)
            {
                // Reducing k*t modulo n before scaling keeps the angle within one turn, so it
                // stays precise for large products; for n = 8, k = 5, t = 3 the product 15 becomes
                // 7, giving -2π·7/8.
                const double angle = -2.0 * M_PI * (double) ((k * t) % n) / (double) n;
                sum += std::complex<double> (re[t], im[t]) * std::polar (1.0, angle);
            }

            X[k] = sum;
        }

        return X;
    }

    // Energy of the complex input, summed in double; it scales errorBound.
    double l2Norm (const std::vector<float>& re, const std::vector<float>& im)
    {
        double sum = 0.0;

        for (size_t i = 0; i < re.size(); ++i)
            sum += (double) re[i] * re[i] + (double) im[i] * im[i];

        return std::sqrt (sum);
    }

    // Error bound for a length-n transform of a signal with l2 norm |x|. Each
    // output has magnitude up to sqrt(n)|x|; a radix-2 transform adds about
    // log2(n) roundings along every path, and the twiddle recurrence drifts by
    // about one rounding per rotation, i.e. up to n/2 ulps in the last stage.
    // So |error| <= c * eps * (n/2 + log2 n) * sqrt(n) * |x|, with c = 2.
    double errorBound (size_t n, double norm)
    {
        // Machine epsilon of float. For n = 1024 and norm 1 the bound is 2·eps·(512 + 10)·32,
        // about 3.98e-3.
        const double eps = 1.1920929e-7;
        return 2.0 * eps * ((double) n / 2.0 + std::log2 ((double) n)) * std::sqrt ((double) n) * norm;
    }
}

TEST (Fourier, ComplexFFTMatchesDirectDFT)
{
    for (int n = 2; n <= 1024; n *= 2)
    {
        auto re = vxtest::noise ((size_t) n, 11u + (unsigned) n);
        auto im = vxtest::noise ((size_t) n, 17u + (unsigned) n);
        const auto expected = directDFT (re, im);
        // Reference and tolerance are taken before the call because FFT overwrites re and im in
        // place.
        const double tolerance = errorBound ((size_t) n, l2Norm (re, im));

        vxFourier (n).FFT (re.data(), im.data(), n);

        for (int k = 0; k < n; ++k)
        {
            ASSERT_NEAR (re[(size_t) k], expected[(size_t) k].real(), tolerance) << "n = " << n << ", bin " << k;
            ASSERT_NEAR (im[(size_t) k], expected[(size_t) k].imag(), tolerance) << "n = " << n << ", bin " << k;
        }
    }
}

TEST (Fourier, RealFFTMatchesDirectDFTAndHasTheDocumentedLayout)
{
    // The real-transform and round-trip tests start at 4 points, not 2.
    for (int n = 4; n <= 1024; n *= 2)
    {
        auto re = vxtest::noise ((size_t) n, 23u + (unsigned) n);
        std::vector<float> zeros ((size_t) n, 0.0f);
        const auto expected = directDFT (re, zeros);
        const double tolerance = errorBound ((size_t) n, l2Norm (re, zeros));

        // Filling im with a large value shows that realFFT does not read it; any of it reaching
        // the output would move the bins far outside the tolerance.
        std::vector<float> im ((size_t) n, 12345.0f); // ignored on entry
        vxFourier (n).realFFT (re.data(), im.data());

        for (int k = 0; k < n; ++k)
        {
            ASSERT_NEAR (re[(size_t) k], expected[(size_t) k].real(), tolerance) << "n = " << n << ", bin " << k;
            ASSERT_NEAR (im[(size_t) k], expected[(size_t) k].imag(), tolerance) << "n = " << n << ", bin " << k;
        }

        // DC and Nyquist imaginary parts must be exactly zero, not merely within the tolerance.
        EXPECT_EQ (im[0], 0.0f) << "n = " << n;
        EXPECT_EQ (im[(size_t) n / 2], 0.0f) << "n = " << n;

        // Bins above N/2 must hold the conjugate mirror, X[n-k] = conj X[k], so realFFT fills all
        // n bins rather than only the lower half.
        for (int k = 1; k < n / 2; ++k)
        {
            ASSERT_NEAR (re[(size_t) (n - k)], re[(size_t) k], tolerance) << "n = " << n << ", bin " << k;
            ASSERT_NEAR (im[(size_t) (n - k)], -im[(size_t) k], tolerance) << "n = " << n << ", bin " << k;
        }
    }
}

TEST (Fourier, InverseReturnsTheSignalWithinRounding)
{
    for (int n = 4; n <= 1024; n *= 2)
    {
        const auto original = vxtest::noise ((size_t) n, 31u + (unsigned) n);
        auto re = original;
        std::vector<float> im ((size_t) n);
        vxFourier fourier (n);

        fourier.realFFT (re.data(), im.data());
        // Comparing against the original with no division means realInvFFT applies the 1/n scaling
        // itself.
        fourier.realInvFFT (re.data(), im.data());

        // Forward and inverse: twice the forward bound, scaled back by 1/n,
        // for a signal whose samples are each at most 1.
        const double tolerance = 2.0 * errorBound ((size_t) n, 1.0) / std::sqrt ((double) n);

        for (int i = 0; i < n; ++i)
        {
            ASSERT_NEAR (re[(size_t) i], original[(size_t) i], tolerance) << "n = " << n << ", sample " << i;
            // The imaginary output of the inverse must be exactly zero.
            ASSERT_EQ (im[(size_t) i], 0.0f);
        }
    }
}

TEST (Fourier, InverseIgnoresTheUpperBins)
{
    const int n = 1024;
    auto re = vxtest::noise (n, 41u);
    std::vector<float> im (n);
    vxFourier fourier (n);
    fourier.realFFT (re.data(), im.data());

    auto re2 = re;
    auto im2 = im;

    // Starting at n/2 + 1 leaves the Nyquist bin untouched. Bit-identical outputs then show that
    // realInvFFT reads nothing above it.
    for (int k = n / 2 + 1; k < n; ++k)
    {
        re2[(size_t) k] = 1.0e6f * (float) k;
        im2[(size_t) k] = -3.0f;
    }

    fourier.realInvFFT (re.data(), im.data());
    fourier.realInvFFT (re2.data(), im2.data());

    for (int i = 0; i < n; ++i)
        ASSERT_EQ (vxtest::bitsOf (re[(size_t) i]), vxtest::bitsOf (re2[(size_t) i])) << "sample " << i;
}

TEST (Fourier, ImaginaryPartsAtDCAndNyquistActLikeRealParts)
{
    // im[0] adds im[0]/N to every sample; im[N/2] adds +-im[N/2]/N alternately.
    const int n = 64;
    std::vector<float> re (n, 0.0f), im (n, 0.0f);
    // 64/64 gives an offset of 1 and 32/64 gives ±0.5, so even samples expect 1.5 and odd samples
    // 0.5.
    im[0] = 64.0f;
    im[n / 2] = 32.0f;

    vxFourier (n).realInvFFT (re.data(), im.data());

    for (int i = 0; i < n; ++i)
        EXPECT_NEAR (re[(size_t) i], 1.0f + ((i % 2 == 0) ? 0.5f : -0.5f), 1.0e-6f) << "sample " << i;
}

TEST (Fourier, ConstantInputGivesExactlyOneNonZeroBin)
{
    for (int n = 4; n <= 1024; n *= 2)
    {
        std::vector<float> re ((size_t) n, 0.75f), im ((size_t) n, 0.0f);
        vxFourier (n).realFFT (re.data(), im.data());

        // For n = 8 the DC bin is 6. 0.75·n is exact in float for these powers of two, so exact
        // equality is required.
        EXPECT_EQ (re[0], 0.75f * (float) n) << "n = " << n;

        for (int k = 0; k < n; ++k)
        {
            if (k != 0)
            {
                // Exact zeros elsewhere: no rounding residue from the twiddles may appear for a
                // constant.
                ASSERT_EQ (re[(size_t) k], 0.0f) << "n = " << n << ", bin " << k;
            }

            ASSERT_EQ (im[(size_t) k], 0.0f) << "n = " << n << ", bin " << k;
        }
    }
}

TEST (Fourier, LengthTwoIsOneButterfly)
{
    float re[] = { 3.0f, 1.0f };
    float im[] = { -2.0f, 5.0f };
    // The length argument, 2, is smaller than the constructed size, 4. Expected: re 3+1 and 3−1,
    // im −2+5 and −2−5.
    vxFourier (4).FFT (re, im, 2);

    EXPECT_EQ (re[0], 4.0f);
    EXPECT_EQ (re[1], 2.0f);
    EXPECT_EQ (im[0], 3.0f);
    EXPECT_EQ (im[1], -7.0f);
}
