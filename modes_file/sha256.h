#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// SHA-256 (FIPS 180-4) of a byte sequence, fed in pieces of any length.
class Sha256 {
   public:
    Sha256();

    // Appends bytes to the message.
    void update(std::string_view bytes);
    // The digest of everything appended; the object must not be updated afterwards.
    std::array<std::uint8_t, 32> digest();

   private:
    void compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> block_{};
    std::size_t filled_ = 0;    // bytes waiting in block_
    std::uint64_t length_ = 0;  // message length in bytes
};

// A digest as 64 lower-case hexadecimal digits, as sha256sum prints it.
std::string hex_digits(const std::array<std::uint8_t, 32>& digest);

// The digest of bytes in hexadecimal digits.
std::string sha256_hex(std::string_view bytes);
