#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "matrix/wide_mat.h"

// The run file of a task: its modes as primitive integer rows over the columns of the reduced
// system, in the report's order, exact whatever their width. After the header ("KESTRANE-RUN 1\n",
// then the number of columns, the number of rows and the index of the narrowest width that holds
// them, each as an unsigned LEB128 number), every value is written as the LEB128 number
// 2 * bytes + sign (sign 1 for a negative value; 0 alone for zero) followed by the `bytes`
// bytes of its magnitude, least significant first.

// Writes m to path; Run_Error with the system's reason when the file cannot be written.
void write_run_file(const std::string& path, Wide_View m);

// Reads a run file row by row, through a buffer of its own; the file is open only while the
// buffer is filled.
class Run_File_Reader {
   public:
    // Run_Error with the reason for a file that cannot be read or is not a run file.
    explicit Run_File_Reader(const std::string& path);

    unsigned columns() const { return columns_; }
    std::uint64_t rows() const { return rows_; }
    std::size_t width() const { return width_; }

    // Reads the next row; false after the last one. Run_Error for a file cut short.
    bool next();
    // The current row's support, support_words(columns()) words (tasks/support_order.h).
    const unsigned* support() const { return support_.data(); }
    // Writes the current row into `row` (columns() values of width W, which must hold them).
    template <typename W>
    void decode(W* row) const;

   private:
    // The next bytes of the file into the buffer; none at its end.
    void refill();
    std::uint64_t read_number();
    int read_byte();

    static constexpr std::size_t buffer_bytes = std::size_t(1) << 16;
    std::string path_;
    std::vector<unsigned char> buffer_;
    std::size_t at_ = 0;        // the next byte of the buffer to read
    std::size_t filled_ = 0;    // the bytes in the buffer
    std::uint64_t offset_ = 0;  // where the next buffer starts in the file
    unsigned columns_ = 0;
    std::uint64_t rows_ = 0;
    std::size_t width_ = 0;
    std::uint64_t read_ = 0;
    std::vector<unsigned> support_;
    std::vector<std::uint8_t> bytes_;         // the current row's magnitudes, one after another
    std::vector<std::uint32_t> value_sizes_;  // per value: 2 * bytes + sign
};
