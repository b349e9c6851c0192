/*
 * Writes a record of modes as a run file and reads one back row by row. write_run_file emits the
 * header, then each value as a LEB128 size-and-sign number followed by its magnitude bytes,
 * flushing to disk about every megabyte. Run_File_Reader checks the magic line and header in its
 * constructor; next() then parses one row's sizes and bytes while marking its support, and
 * decode() turns those bytes into values of the requested width. Every failure goes through
 * file_failed, which throws Run_Error, adding errno's text when errno is non-zero.
 */
#include "tasks/run_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "computation/run_error.h"
#include "tasks/support_order.h"

namespace {

const char magic[] = "KESTRANE-RUN 1\n";

[[noreturn]] void file_failed(const std::string& what, const std::string& path) {
    // errno is read before the message is built, since building it may change errno; callers set
    // errno to 0 for format faults, so no system reason is added to those.
    const int error = errno;
    throw Run_Error(Failure::system,
                    "\n" + what + " " + path + "\nProgramm prematurely finished.\n",
                    error != 0 ? std::string(std::strerror(error)) + "\n" : std::string());
}

// Unsigned LEB128: seven bits per byte, low bits first, the high bit set on every byte but the
// last. For example, 300 (0x12C) becomes 0xAC 0x02, and zero becomes a single 0 byte.
void put_number(std::string& out, std::uint64_t value) {
    do {
        std::uint8_t byte = value & 0x7Fu;
        value >>= 7;
        if (value != 0) byte |= 0x80u;
        out += static_cast<char>(byte);
    } while (value != 0);
}

// Appends the magnitude bytes of value and returns 2 * bytes + sign.
template <typename T>
std::uint64_t put_magnitude(std::string& bytes, const T& value) {
    if constexpr (is_bounded<T>) {
        if (value == 0) return 0;
        const bool negative = value < 0;
        // The negation is done in unsigned 128 bits, so the most negative Int128 still yields its
        // magnitude.
        unsigned __int128 magnitude = negative
                                          ? (unsigned __int128)0 - (unsigned __int128)(Int128)value
                                          : (unsigned __int128)(Int128)value;
        std::uint64_t count = 0;
        while (magnitude != 0) {
            bytes += static_cast<char>(static_cast<std::uint8_t>(magnitude & 0xFFu));
            magnitude >>= 8;
            ++count;
        }
        return 2 * count + (negative ? 1 : 0);
    } else {
        if (value == 0) return 0;
        std::size_t count = 0;
        // Room is reserved for the bit length in bytes, then trimmed to the count mpz_export
        // wrote. For example, -300 appends 0x2C 0x01 and returns 2 * 2 + 1 = 5.
        const std::size_t size = (mpz_sizeinbase(value.get_mpz_t(), 2) + 7) / 8;
        const std::size_t at = bytes.size();
        bytes.resize(at + size);
        mpz_export(bytes.data() + at, &count, -1, 1, 0, 0, value.get_mpz_t());
        bytes.resize(at + count);
        return 2 * count + (sgn(value) < 0 ? 1 : 0);
    }
}

}  // namespace

void write_run_file(const std::string& path, Wide_View m) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) file_failed("Cannot write the run file", path);
    std::string out(magic);
    put_number(out, static_cast<std::uint64_t>(m.columns()));
    put_number(out, static_cast<std::uint64_t>(m.rows()));
    put_number(out, m.width());
    std::string magnitudes;
    bool written = true;
    m.visit([&](const auto* record) {
        // Once a write fails, written ends the loop over rows, so the remaining rows are not
        // encoded.
        for (int i = 0; i < record->rows && written; ++i) {
            for (int j = 0; j < record->columns; ++j) {
                magnitudes.clear();
                put_number(out, put_magnitude(magnitudes, record->head[i][j]));
                out += magnitudes;
            }
            // The buffer is flushed only after a whole row, once it passes 2^20 bytes, so its
            // memory stays bounded for large records.
            if (out.size() > (1u << 20)) {
                written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
                out.clear();
            }
        }
    });
    written = written && std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose is evaluated even when a write failed, so the file is closed before any error is
    // thrown.
    written = (std::fclose(file) == 0) && written;
    if (!written) file_failed("Cannot write the run file", path);
}

Run_File_Reader::Run_File_Reader(const std::string& path) : path_(path) {
    buffer_.resize(buffer_bytes);
    refill();
    // sizeof magic counts the terminating null, hence i + 1. A file shorter than the magic line
    // fails here, because at_ reaches filled_.
    for (std::size_t i = 0; i + 1 < sizeof magic; ++i) {
        if (at_ == filled_ || buffer_[at_++] != static_cast<unsigned char>(magic[i])) {
            errno = 0;
            file_failed("Not a run file:", path);
        }
    }
    columns_ = static_cast<unsigned>(read_number());
    rows_ = read_number();
    width_ = static_cast<std::size_t>(read_number());
    support_.assign(support_words(columns_), 0);
    value_sizes_.resize(columns_);
}

// The file is opened for each buffer's worth and closed again, so that a merge of any number of
// run files holds none of them open, only a buffer for each (a limit of 1,024 open files is
// common).
void Run_File_Reader::refill() {
    at_ = 0;
    filled_ = 0;
    errno = 0;
    const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) file_failed("Cannot read the run file", path_);
    ssize_t got = 0;
    do {
        // A fresh descriptor with pread at offset_ needs no seek state between refills;
        // interrupted reads are retried.
        got = pread(fd, buffer_.data(), buffer_.size(), static_cast<off_t>(offset_));
    } while (got < 0 && errno == EINTR);
    // errno is saved across close, which may overwrite it, so that the message of a failed pread
    // names its reason.
    const int error = errno;
    close(fd);
    errno = error;
    if (got < 0) file_failed("Cannot read the run file", path_);
    filled_ = static_cast<std::size_t>(got);
    offset_ += filled_;
}

int Run_File_Reader::read_byte() {
    if (at_ == filled_) {
        refill();
        if (filled_ == 0) {
            errno = 0;
            file_failed("The run file is cut short:", path_);
        }
    }
    return buffer_[at_++];
}

std::uint64_t Run_File_Reader::read_number() {
    std::uint64_t value = 0;
    // A number takes at most ten bytes (shifts 0 to 63); any longer run of continuation bytes is
    // rejected as not a run file.
    for (unsigned shift = 0; shift < 64; shift += 7) {
        const int byte = read_byte();
        value |= std::uint64_t(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return value;
    }
    errno = 0;
    file_failed("Not a run file:", path_);
}

bool Run_File_Reader::next() {
    // read_ counts the rows taken, so exactly rows() rows are parsed whatever bytes follow.
    if (read_ == rows_) return false;
    ++read_;
    bytes_.clear();
    std::fill(support_.begin(), support_.end(), 0u);
    for (unsigned c = 0; c < columns_; ++c) {
        const std::uint64_t size = read_number();
        value_sizes_[c] = static_cast<std::uint32_t>(size);
        // Bits follow support_order.h: column 33, for example, sets bit 30 of word 1.
        if (size != 0) support_[c / 32] |= 1u << (31 - c % 32);
        // size / 2 is the magnitude's byte count; the sign stays in value_sizes_ for decode.
        for (std::uint64_t b = 0; b < size / 2; ++b)
            bytes_.push_back(static_cast<std::uint8_t>(read_byte()));
    }
    return true;
}

template <typename W>
void Run_File_Reader::decode(W* row) const {
    std::size_t at = 0;
    for (unsigned c = 0; c < columns_; ++c) {
        const std::uint32_t size = value_sizes_[c];
        const std::size_t count = size / 2;
        if constexpr (is_bounded<W>) {
            unsigned __int128 magnitude = 0;
            // The magnitude is rebuilt from the most significant byte down: bytes 0x2C 0x01 with
            // size 5 give 300, negated to -300.
            for (std::size_t b = count; b-- > 0;) magnitude = magnitude << 8 | bytes_[at + b];
            const Int128 value = static_cast<Int128>(magnitude);
            row[c] = static_cast<W>((size & 1) != 0 ? -value : value);
        } else {
            mpz_import(row[c].get_mpz_t(), count, -1, 1, 0, 0, bytes_.data() + at);
            if ((size & 1) != 0) row[c] = -row[c];
        }
        at += count;
    }
}

// decode is instantiated here for each width the macro lists, so its definition can stay in this
// file.
#define KESTRANE_RUN_FILE_DECODE(W) template void Run_File_Reader::decode<W>(W*) const;
KESTRANE_FOR_EACH_WIDTH(KESTRANE_RUN_FILE_DECODE)
