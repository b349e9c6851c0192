#include <gtest/gtest.h>

#include <string>

#include "modes_file/sha256.h"

namespace {

struct Digest_Case {
    const char* name;
    std::string message;
    const char* digest;
};

// The test vectors of FIPS 180-2 (appendix B: one block, two blocks, a million times "a") and
// the empty message, with messages whose padding needs a block of its own (55, 56 and 64 bytes).
const Digest_Case digest_cases[] = {
    {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"million a", std::string(1000000, 'a'),
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {"55 bytes", std::string(55, 'a'),
     "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
    {"56 bytes", std::string(56, 'a'),
     "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
    {"64 bytes", std::string(64, 'a'),
     "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
};

class Sha256_Digest : public testing::TestWithParam<Digest_Case> {};

TEST_P(Sha256_Digest, MatchesTheKnownDigest) {
    EXPECT_EQ(sha256_hex(GetParam().message), GetParam().digest);
}

// Fed in pieces that cross block boundaries at every offset, the digest is that of the whole.
TEST_P(Sha256_Digest, PiecesGiveTheDigestOfTheWhole) {
    const std::string& message = GetParam().message;
    for (std::size_t piece = 1; piece <= 65; piece += 7) {
        Sha256 hash;
        for (std::size_t at = 0; at < message.size(); at += piece)
            hash.update(std::string_view(message).substr(at, piece));
        EXPECT_EQ(hex_digits(hash.digest()), GetParam().digest) << "pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(Fips180, Sha256_Digest, testing::ValuesIn(digest_cases),
                         [](const testing::TestParamInfo<Digest_Case>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

}  // namespace
