#include "vxFourier.h"
#include "vxDispatch.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace
{
    // The single-precision value nearest to pi.
    constexpr float PI_F = 3.14159265358979323846f;

    /** log2 of a power of two: double-precision logarithms, the ratio rounded
        to single precision and truncated (exact for every power of two). */
    int stageCount (int n)
    {
        return (int) (float) (std::log ((double) n) / std::log (2.0));
    }

    /** The LE2 twiddle factors of the stage with span LE2: cosf/sinf of
        -pi/LE2 (the division in single precision), then from U = 1 the
        rotation U' = U * S, two products and a sum or difference each. */
    void stageTwiddles (int LE2, float* ur, float* ui)
    {
        const float SR = std::cos (PI_F / (float) LE2);
        const float SI = std::sin (-PI_F / (float) LE2);
        float UR = 1.0f;
        float UI = 0.0f;

        for (int J = 0; J < LE2; ++J)
        {
            ur[J] = UR;
            ui[J] = UI;
            const float oldUR = UR;
            UR = oldUR * SR - UI * SI;
            UI = UI * SR + oldUR * SI;
        }
    }

    /** One stage with butterflies of span LE2 over n points, twiddles from the
        recurrence as it goes (the stages longer than the object's tables). */
    void recurrenceStage (float* re, float* im, int n, int LE2)
    {
        const int LE = 2 * LE2;
        const float SR = std::cos (PI_F / (float) LE2);
        const float SI = std::sin (-PI_F / (float) LE2);
        float UR = 1.0f;
        float UI = 0.0f;

        for (int J = 1; J <= LE2; ++J)
        {
            for (int I = J - 1; I <= n - 1; I += LE)
            {
                const int IP = I + LE2;
                const float TR = re[IP] * UR - im[IP] * UI;
                const float TI = re[IP] * UI + im[IP] * UR;
                re[IP] = re[I] - TR;
                im[IP] = im[I] - TI;
                re[I] = re[I] + TR;
                im[I] = im[I] + TI;
            }

            const float oldUR = UR;
            UR = oldUR * SR - UI * SI;
            UI = UI * SR + oldUR * SI;
        }
    }
}

namespace
{
    /** The twiddle tables of length N (real parts, then imaginary parts, N
        floats each), built once and shared by every transform of that length
        alive at the same time: read only, so the two channels of an engine,
        and all engines, read the same cache lines. Locks, for construction
        only. */
    std::shared_ptr<const float[]> sharedTwiddles (int N)
    {
        static std::mutex lock;
        static std::map<int, std::weak_ptr<const float[]>> tables;

        const std::lock_guard<std::mutex> guard (lock);
        auto table = tables[N].lock();

        if (table == nullptr)
        {
            // On a 64-byte boundary; the aliasing pointer keeps the allocation.
            std::shared_ptr<float[]> storage (new float[2 * (size_t) N + 16]());
            const auto offset = (16 - (reinterpret_cast<std::uintptr_t> (storage.get()) / sizeof (float)) % 16) % 16;
            float* built = storage.get() + offset;

            for (int LE2 = 1; LE2 <= N / 2; LE2 *= 2)
                stageTwiddles (LE2, built + LE2 - 1, built + N + LE2 - 1);

            table = std::shared_ptr<const float[]> (storage, built);
            tables[N] = table;
        }

        return table;
    }
}

vxFourier::vxFourier (int length)
    : N (length),
      kernel (&vxdsp::kernelFor (vxdsp::selectedIsa())),
      twiddles (sharedTwiddles (length))
{
    const int H = N / 2;
    fusedKernel = (H >= kernel->width * kernel->width) ? kernel : &vxdsp::scalarKernel();
}

vxFourier::~vxFourier() = default;

void vxFourier::stage (float* re, float* im, int n, int LE2) const
{
    if (LE2 > N / 2)
    {
        recurrenceStage (re, im, n, LE2);
        return;
    }

    const float* wr = twiddles.get();
    const float* wi = twiddles.get() + N;

    if (LE2 >= kernel->width)
    {
        kernel->stage (re, im, n, LE2, wr, wi);
        return;
    }

    vxdsp::scalarKernel().stage (re, im, n, LE2, wr, wi);
}

void vxFourier::FFT (float* re, float* im, int n) const
{
    // Bit-reversal permutation with a running reversed counter j.
    int j = n / 2;

    for (int i = 1; i <= n - 2; ++i)
    {
        if (i < j)
        {
            std::swap (re[i], re[j]);
            std::swap (im[i], im[j]);
        }

        int k = n / 2;

        while (k <= j)
        {
            j -= k;
            k /= 2;
        }

        j += k;
    }

    const int M = stageCount (n);

    for (int L = 1; L <= M; ++L)
        stage (re, im, n, 1 << (L - 1));
}

void vxFourier::realFFT (float* re, float* im) const
{
    const int H = N / 2;

    // Fold the even samples into re and the odd ones into im (ascending i, so
    // every source is read before it is overwritten).
    for (int i = 0; i < H; ++i)
    {
        re[i] = re[2 * i];
        im[i] = re[2 * i + 1];
    }

    FFT (re, im, H);

    // Even spectrum to the lower, odd spectrum to the upper half, then the
    // last stage of a length-N transform joins them.
    kernel->split (re, im, N);
    stage (re, im, N, H);
}

void vxFourier::realInvFFT (float* re, float* im) const
{
    const int H = N / 2;

    for (int k = H + 1; k <= N - 1; ++k)
    {
        re[k] = re[N - k];
        im[k] = -im[N - k];
    }

    // The inverse of a conjugate-symmetric spectrum is the forward transform
    // of Re + Im, read back as Re + Im and scaled by 1/N.
    for (int k = 0; k < N; ++k)
        re[k] = re[k] + im[k];

    realFFT (re, im);

    // Multiplying by the exact power of two 1/N rounds the same real number as
    // dividing by N does, so it gives the quotient's bits (subnormals too).
    const float scale = 1.0f / (float) N;

    for (int k = 0; k < N; ++k)
    {
        re[k] = (re[k] + im[k]) * scale;
        im[k] = 0.0f;
    }
}

void vxFourier::filterReal (const float* frame, const float* shape, float depthRatio, int shift,
                            float* re, float* im, float* work) const
{
    const vxKernel& k = *fusedKernel;
    const float* wr = twiddles.get();
    const float* wi = twiddles.get() + N;
    const int H = N / 2;

    // Forward: the frame folded into H complex points.
    k.foldPermuteFirstStages (frame, 0, N, re, im, H, wr, wi);
    k.remainingStages (re, im, H, H / 2, wr, wi);

    k.split (re, im, N);

    // Last forward stage, gains, and the mirrored Re + Im the inverse transforms.
    k.lastStageGain (re, im, N, wr, wi, shape, depthRatio, shift, work);

    // Inverse: the forward transform of Re + Im, read back as (Re + Im) / N.
    k.foldPermuteFirstStages (work, 0, N, re, im, H, wr, wi);
    k.remainingStages (re, im, H, H / 2, wr, wi);

    k.split (re, im, N);
    k.lastStageScale (re, im, N, wr, wi, 1.0f / (float) N);
}

bool vxFourier::canFilterHalfBlocks() const noexcept
{
    // N/8 a multiple of the kernel's lanes (the scalar kernel's 1 when the
    // vector kernel does not fit).
    return N >= 8 && (N / 8) % fusedKernel->width == 0;
}

void vxFourier::filterHalfBlock (const float* block, const float* shape, float depthRatio, int shift,
                                 float* overlap, float* output, float* re, float* im, float* work) const
{
    const vxKernel& k = *fusedKernel;
    const float* wr = twiddles.get();
    const float* wi = twiddles.get() + N;
    const int H = N / 2;

    // The frame: N/4 zeros, the block, N/4 zeros, read in place. The last
    // stage of each complex transform runs with the split and the real
    // transform's last stage.
    k.foldPermuteFirstStages (block, N / 4, H, re, im, H, wr, wi);
    k.remainingStages (re, im, H, H / 4, wr, wi);
    k.splitGain (re, im, N, wr, wi, shape, depthRatio, shift, work);

    k.foldPermuteFirstStages (work, 0, N, re, im, H, wr, wi);
    k.remainingStages (re, im, H, H / 4, wr, wi);
    k.splitOverlapAdd (re, im, N, wr, wi, 1.0f / (float) N, overlap, output);
}
