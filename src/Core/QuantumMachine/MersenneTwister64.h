#pragma once

// The 64-bit Mersenne Twister, output for output the standard library's std::mt19937_64 under the same
// seed. Its refill of the 312-word state is written without a branch per word, so that the compiler
// runs it on vector registers, and a block of outputs can be taken in one call; the draws of many shots
// spend most of their time here.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace Vantor3 {

class MersenneTwister64 {
  public:
    static constexpr std::uint64_t default_seed = 5489U;

    explicit MersenneTwister64(std::uint64_t seed = default_seed) { this->seed(seed); }

    void seed(std::uint64_t value) {
        m_words[0] = value;
        for (std::size_t i = 1; i < word_count; ++i) {
            const std::uint64_t previous = m_words[i - 1];
            m_words[i] = initialisation_multiplier * (previous ^ (previous >> 62)) + i;
        }
        m_next = word_count;
    }

    std::uint64_t operator()() {
        if (m_next == word_count) {
            refill();
        }
        return tempered(m_words[m_next++]);
    }

    // The next `count` outputs, each through `convert`, into `out[0, count)`: the same outputs as that many
    // calls, taken a run of state words at a time.
    template <typename Out, typename Convert>
    void generate(Out* out, std::size_t count, Convert convert) {
        while (count > 0) {
            if (m_next == word_count) {
                refill();
            }
            const std::size_t run = std::min(count, word_count - m_next);
            const std::uint64_t* words = m_words.data() + m_next;
            for (std::size_t i = 0; i < run; ++i) {
                out[i] = convert(tempered(words[i]));
            }
            out += run;
            count -= run;
            m_next += run;
        }
    }

  private:
    static constexpr std::size_t word_count = 312;
    static constexpr std::size_t shift_size = 156;
    static constexpr std::uint64_t initialisation_multiplier = 6364136223846793005U;
    static constexpr std::uint64_t twist_matrix = 0xb5026f5aa96619e9U;
    static constexpr std::uint64_t upper_mask = ~std::uint64_t{0} << 31;
    static constexpr std::uint64_t lower_mask = ~upper_mask;

    static std::uint64_t twisted(std::uint64_t word, std::uint64_t next, std::uint64_t distant) {
        const std::uint64_t y = (word & upper_mask) | (next & lower_mask);
        return distant ^ (y >> 1) ^ ((std::uint64_t{0} - (y & 1U)) & twist_matrix);
    }

    static std::uint64_t tempered(std::uint64_t z) {
        z ^= (z >> 29) & 0x5555555555555555U;
        z ^= (z << 17) & 0x71d67fffeda60000U;
        z ^= (z << 37) & 0xfff7eee000000000U;
        return z ^ (z >> 43);
    }

    void refill() {
        for (std::size_t k = 0; k < word_count - shift_size; ++k) {
            m_words[k] = twisted(m_words[k], m_words[k + 1], m_words[k + shift_size]);
        }
        for (std::size_t k = word_count - shift_size; k < word_count - 1; ++k) {
            m_words[k] = twisted(m_words[k], m_words[k + 1], m_words[k + shift_size - word_count]);
        }
        m_words[word_count - 1] =
            twisted(m_words[word_count - 1], m_words[0], m_words[shift_size - 1]);
        m_next = 0;
    }

    std::array<std::uint64_t, word_count> m_words{};
    std::size_t m_next = word_count;
};

}  // namespace Vantor3
