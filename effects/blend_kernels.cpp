/*
 * The keyed RGB565 blend, written once per pixel in plain code and once eight pixels at a time
 * with SSE2. BlendRows drives both forms row by row, after it skips empty areas and caps alpha at
 * 256. Each pixel is split into 5/6/5 fields, each field is mixed by MixComponent's formula, and
 * the fields are packed together again. BlendPixels uses the SSE2 form whenever the build targets
 * SSE2.
 */
#include "effects/blend_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorlane {
namespace {

constexpr unsigned maxAlpha = 256;
constexpr unsigned componentBias = 64;  // keeps s - d + 64 positive, so ">> 8" is a plain shift

unsigned MixComponent(unsigned s, unsigned d, unsigned alpha, unsigned q) {
    // Subtracting q removes the bias again, since (64 * alpha) >> 8 is alpha / 4. With s = 31, d =
    // 0 and alpha = 256: 0 + ((95 * 256) >> 8) - 64 = 31. With alpha = 0 the result is d.
    return d + (((s + componentBias - d) * alpha) >> 8) - q;
}

std::uint16_t MixPixel(std::uint16_t s, std::uint16_t d, unsigned alpha, unsigned q) {
    const unsigned red = MixComponent(s >> 11, d >> 11, alpha, q);
    const unsigned green = MixComponent((s & 0x07E0u) >> 5, (d & 0x07E0u) >> 5, alpha, q);
    const unsigned blue = MixComponent(s & 0x001Fu, d & 0x001Fu, alpha, q);
    return static_cast<std::uint16_t>(red << 11 | green << 5 | blue);
}

void BlendRowScalar(const std::uint16_t* source, std::uint16_t* destination, int width, unsigned alpha,
                    std::uint16_t key) {
    const unsigned q = alpha >> 2;
    for (int x = 0; x < width; ++x) {
        if (source[x] != key) destination[x] = MixPixel(source[x], destination[x], alpha, q);
    }
}

#if defined(__SSE2__)
// Mixes one component held in the low bits of eight 16-bit lanes.
__m128i MixLanes(__m128i s, __m128i d, __m128i alpha, __m128i q, __m128i bias) {
    // In a lane, s + 64 - d lies between 1 and 127 for fields of up to 6 bits. Times 256 that is
    // at most 32512, so the low 16 bits of the product are exact and the logical shift is correct.
    const __m128i weighted = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_add_epi16(s, bias), d), alpha), 8);
    return _mm_sub_epi16(_mm_add_epi16(d, weighted), q);
}

void BlendRowSse2(const std::uint16_t* source, std::uint16_t* destination, int width, unsigned alpha,
                  std::uint16_t key) {
    const __m128i alphaLanes = _mm_set1_epi16(static_cast<short>(alpha));
    const __m128i qLanes = _mm_set1_epi16(static_cast<short>(alpha >> 2));
    const __m128i bias = _mm_set1_epi16(componentBias);
    const __m128i keyLanes = _mm_set1_epi16(static_cast<short>(key));
    const __m128i sixBits = _mm_set1_epi16(0x3F);
    const __m128i fiveBits = _mm_set1_epi16(0x1F);

    int x = 0;
    // Steps run while eight whole pixels remain. The loads and stores are unaligned, so rows need
    // no particular alignment.
    for (; x + 8 <= width; x += 8) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination + x));
        const __m128i red = MixLanes(_mm_srli_epi16(s, 11), _mm_srli_epi16(d, 11), alphaLanes, qLanes, bias);
        const __m128i green = MixLanes(_mm_and_si128(_mm_srli_epi16(s, 5), sixBits),
                                       _mm_and_si128(_mm_srli_epi16(d, 5), sixBits), alphaLanes, qLanes, bias);
        const __m128i blue =
            MixLanes(_mm_and_si128(s, fiveBits), _mm_and_si128(d, fiveBits), alphaLanes, qLanes, bias);
        const __m128i mixed =
            _mm_or_si128(_mm_or_si128(_mm_slli_epi16(red, 11), _mm_slli_epi16(green, 5)), blue);
        // keep is all ones in lanes whose source pixel equals key, so those lanes keep the old
        // destination and the rest take the mixed pixel, as in the scalar test.
        const __m128i keep = _mm_cmpeq_epi16(s, keyLanes);
        const __m128i result = _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, mixed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + x), result);
    }
    // The last 0 to 7 pixels go through the scalar row; width 21, for example, gives two SSE2
    // steps and five scalar pixels.
    BlendRowScalar(source + x, destination + x, width - x, alpha, key);
}
#endif

using BlendRow = void (*)(const std::uint16_t*, std::uint16_t*, int, unsigned, std::uint16_t);

void BlendRows(BlendRow blendRow, const std::uint16_t* source, std::ptrdiff_t sourceStride,
               std::uint16_t* destination, std::ptrdiff_t destinationStride, int width, int height,
               unsigned alpha, std::uint16_t key) {
    if (width <= 0 || height <= 0) return;
    // Capped here so that no row kernel ever sees alpha above 256.
    if (alpha > maxAlpha) alpha = maxAlpha;
    for (int y = 0; y < height; ++y) {
        blendRow(source, destination, width, alpha, key);
        // Strides count pixels, so each pointer moves on by whole rows of uint16_t.
        source += sourceStride;
        destination += destinationStride;
    }
}

}  // namespace

unsigned ClampBlendAlpha(int alpha) {
    // Only the low 16 bits count: -1 becomes 65535 and is capped to 256, while 65536 becomes 0.
    const unsigned weight = static_cast<std::uint16_t>(alpha);
    return weight > maxAlpha ? maxAlpha : weight;
}

void BlendPixelsScalar(const std::uint16_t* source, std::ptrdiff_t sourceStride, std::uint16_t* destination,
                       std::ptrdiff_t destinationStride, int width, int height, unsigned alpha, std::uint16_t key) {
    BlendRows(BlendRowScalar, source, sourceStride, destination, destinationStride, width, height, alpha, key);
}

#if defined(__SSE2__)
void BlendPixelsSse2(const std::uint16_t* source, std::ptrdiff_t sourceStride, std::uint16_t* destination,
                     std::ptrdiff_t destinationStride, int width, int height, unsigned alpha, std::uint16_t key) {
    BlendRows(BlendRowSse2, source, sourceStride, destination, destinationStride, width, height, alpha, key);
}
#endif

void BlendPixels(const std::uint16_t* source, std::ptrdiff_t sourceStride, std::uint16_t* destination,
                 std::ptrdiff_t destinationStride, int width, int height, unsigned alpha, std::uint16_t key) {
#if defined(__SSE2__)
    BlendPixelsSse2(source, sourceStride, destination, destinationStride, width, height, alpha, key);
#else
    BlendPixelsScalar(source, sourceStride, destination, destinationStride, width, height, alpha, key);
#endif
}

}  // namespace vorlane
