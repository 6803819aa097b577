#pragma once

/** The arithmetic every implementation of the chain's tanh shares: the
    scalar morlith::dsp::tanh and the stereo kernels' two- and four-lane
    versions, each with V = double or a register of doubles that has +, -
    and * lane by lane and makes every lane of a constant from a double. All
    of them therefore perform the same operations in the same order and give
    the same result, bit for bit.

    tanh |x| = m / (m + 2) with m = e^2|x| - 1, and m from a range reduction
    2|x| = k ln2 + r (|r| <= ln2 / 2), a polynomial for e^r - 1 and a scaling
    by 2^k.
*/
namespace morlith::dsp::tanhPolynomial
{
inline constexpr double ln2Hi = 6.93147180369123816490e-01, ln2Lo = 1.90821492927058770002e-10;
inline constexpr double invLn2 = 1.44269504088896338700e+00;
/** 1.5 x 2^52: adding it rounds to an integer, which its low bits then hold. */
inline constexpr double roundingMagic = 6755399441055744.0;
/** The bias of a double's exponent, for 2^k from k's bits. */
inline constexpr long long exponentBias = 1023;
/** From |x| = 20 on, tanh is 1 in single precision. */
inline constexpr float saturationStart = 20.0f;

/** The range reduction of y = 2|x|: shifted = y / ln2 + roundingMagic, whose
    low bits hold k; k itself; and r = y - k ln2. */
template <typename V>
struct Reduction
{
    V shifted, k, r;
};

template <typename V>
inline Reduction<V> reduce (V y) noexcept
{
    const auto shifted = y * V (invLn2) + V (roundingMagic);
    const auto k = shifted - V (roundingMagic);
    return { shifted, k, (y - k * V (ln2Hi)) - k * V (ln2Lo) };
}

/** e^r - 1 to 1e-15 with the Taylor terms up to r^11 (Estrin's scheme). */
template <typename V>
inline V expm1Reduced (V r) noexcept
{
    const auto r2 = r * r;
    const auto a = V (1.0 / 2.0) + r * V (1.0 / 6.0);
    const auto b = V (1.0 / 24.0) + r * V (1.0 / 120.0);
    const auto c = V (1.0 / 720.0) + r * V (1.0 / 5040.0);
    const auto d = V (1.0 / 40320.0) + r * V (1.0 / 362880.0);
    const auto e = V (1.0 / 3628800.0) + r * V (1.0 / 39916800.0);
    const auto r4 = r2 * r2;
    return r + r2 * ((a + r2 * b) + r4 * ((c + r2 * d) + r4 * e));
}
} // namespace morlith::dsp::tanhPolynomial
