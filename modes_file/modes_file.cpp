#include "modes_file/modes_file.h"

#include <hdf5.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "matrix/records.h"
#include "matrix/wide_integers.h"

namespace {

// An HDF5 identifier, closed with the function of its kind when it goes out of scope.
class Handle {
   public:
    Handle(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {}
    Handle(Handle&& other) noexcept : id_(other.id_), close_(other.close_) { other.id_ = -1; }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (id_ >= 0) close_(id_);
    }

    hid_t get() const { return id_; }
    bool valid() const { return id_ >= 0; }
    // Closes it now; false when that fails (closing the file writes what is still cached).
    bool close() {
        const bool closed = id_ >= 0 && close_(id_) >= 0;
        id_ = -1;
        return closed;
    }

   private:
    hid_t id_;
    herr_t (*close_)(hid_t);
};

// Variable-length strings in the given character set, for the file and for memory alike.
Handle string_type(H5T_cset_t character_set) {
    Handle type(H5Tcopy(H5T_C_S1), H5Tclose);
    if (type.valid() &&
        (H5Tset_size(type.get(), H5T_VARIABLE) < 0 || H5Tset_cset(type.get(), character_set) < 0))
        type.close();
    return type;
}

// The file and memory types of the values a dataset is written from.
template <typename Value>
struct Value_Types;
template <>
struct Value_Types<std::int32_t> {
    static hid_t file() { return H5T_STD_I32LE; }
    static hid_t memory() { return H5T_NATIVE_INT32; }
};
template <>
struct Value_Types<std::int64_t> {
    static hid_t file() { return H5T_STD_I64LE; }
    static hid_t memory() { return H5T_NATIVE_INT64; }
};
template <>
struct Value_Types<std::uint8_t> {
    static hid_t file() { return H5T_STD_U8LE; }
    static hid_t memory() { return H5T_NATIVE_UINT8; }
};

// The file type of a dataset of Value; strings are of the given string type.
template <typename Value>
hid_t file_type(hid_t string) {
    if constexpr (std::is_same_v<Value, std::string>) {
        return string;
    } else {
        return Value_Types<Value>::file();
    }
}

// Writes values (strings as C strings) into the selection of dataset; a string dataset takes
// its one type for file and memory.
template <typename Value>
bool write_values(hid_t dataset, hid_t memory_space, hid_t file_space,
                  const std::vector<Value>& values, hid_t string_memory_type) {
    if constexpr (std::is_same_v<Value, std::string>) {
        std::vector<const char*> pointers(values.size());
        std::transform(values.begin(), values.end(), pointers.begin(),
                       [](const std::string& s) { return s.c_str(); });
        return H5Dwrite(dataset, string_memory_type, memory_space, file_space, H5P_DEFAULT,
                        pointers.data()) >= 0;
    } else {
        return H5Dwrite(dataset, Value_Types<Value>::memory(), memory_space, file_space,
                        H5P_DEFAULT, values.data()) >= 0;
    }
}

// A rows x columns dataset of Value (std::string: the given string type), chunked in blocks of
// whole rows of about a megabyte and deflated (numbers shuffled bytewise first, which groups
// their high bytes, mostly zeros). Written block by block, so that only one block of values is
// held at a time: row(i, out) puts the columns values of row i into out. The rows may be none;
// columns is at least one.
template <typename Value, typename Row>
bool write_matrix(hid_t file, const char* name, hsize_t rows, hsize_t columns, hid_t string,
                  Row row) {
    constexpr bool is_string = std::is_same_v<Value, std::string>;
    const hsize_t value_size = is_string ? sizeof(const char*) : sizeof(Value);
    const hsize_t block =
        std::clamp<hsize_t>((1 << 20) / (columns * value_size), 1, std::max<hsize_t>(rows, 1));
    const hsize_t dimensions[2] = {rows, columns};
    // The rows may grow without limit: an empty dataset still has whole chunks.
    const hsize_t maximum[2] = {H5S_UNLIMITED, columns};
    const hsize_t chunk[2] = {block, columns};
    Handle space(H5Screate_simple(2, dimensions, maximum), H5Sclose);
    Handle properties(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
    if (!space.valid() || !properties.valid() || H5Pset_chunk(properties.get(), 2, chunk) < 0)
        return false;
    if (!is_string && H5Pset_shuffle(properties.get()) < 0) return false;
    if (H5Pset_deflate(properties.get(), 4) < 0) return false;
    Handle dataset(H5Dcreate2(file, name, file_type<Value>(string), space.get(), H5P_DEFAULT,
                              properties.get(), H5P_DEFAULT),
                   H5Dclose);
    if (!dataset.valid()) return false;

    std::vector<Value> values(block * columns);
    for (hsize_t first = 0; first < rows; first += block) {
        const hsize_t count[2] = {std::min(block, rows - first), columns};
        const hsize_t start[2] = {first, 0};
        values.resize(count[0] * columns);
        for (hsize_t i = 0; i < count[0]; ++i) row(first + i, values.data() + i * columns);
        Handle memory(H5Screate_simple(2, count, nullptr), H5Sclose);
        if (!memory.valid() ||
            H5Sselect_hyperslab(space.get(), H5S_SELECT_SET, start, nullptr, count, nullptr) < 0 ||
            !write_values(dataset.get(), memory.get(), space.get(), values, string))
            return false;
    }
    return dataset.close();
}

// A one-dimensional dataset of the values, contiguous.
template <typename Value>
bool write_vector(hid_t file, const char* name, const std::vector<Value>& values, hid_t string) {
    const hsize_t length = values.size();
    Handle space(H5Screate_simple(1, &length, nullptr), H5Sclose);
    if (!space.valid()) return false;
    Handle dataset(H5Dcreate2(file, name, file_type<Value>(string), space.get(), H5P_DEFAULT,
                              H5P_DEFAULT, H5P_DEFAULT),
                   H5Dclose);
    return dataset.valid() && write_values(dataset.get(), H5S_ALL, H5S_ALL, values, string) &&
           dataset.close();
}

// A string attribute of the root group.
bool write_attribute(hid_t file, const char* name, const std::string& text, hid_t string) {
    Handle space(H5Screate(H5S_SCALAR), H5Sclose);
    if (!space.valid()) return false;
    Handle attribute(H5Acreate2(file, name, string, space.get(), H5P_DEFAULT, H5P_DEFAULT),
                     H5Aclose);
    const char* value = text.c_str();
    return attribute.valid() && H5Awrite(attribute.get(), string, &value) >= 0 && attribute.close();
}

// The names of a reaction or metabolite list, in its order.
void read_list(const enc* list, std::vector<std::string>& names) {
    for (const enc* node = list->next; !is_tail(node); node = node->next)
        names.push_back(node->name);
}

// The modes in the narrowest dataset type that holds each of their values exactly.
bool write_modes(hid_t file, Wide_View modes, hsize_t reactions, hid_t decimal_string) {
    return modes.visit([&](const auto* m) {
        if (m == nullptr)
            return write_matrix<std::int32_t>(file, "modes", 0, reactions, decimal_string,
                                              [](hsize_t, std::int32_t*) {});
        const hsize_t rows = m->rows;
        const std::size_t needed = record_width_needed(m);
        if (needed == width_index<int>) {
            return write_matrix<std::int32_t>(file, "modes", rows, reactions, decimal_string,
                                              [&](hsize_t i, std::int32_t* out) {
                                                  for (hsize_t j = 0; j < reactions; ++j)
                                                      out[j] = converted<int>(m->head[i][j]);
                                              });
        }
        if (needed == width_index<std::int64_t>) {
            return write_matrix<std::int64_t>(
                file, "modes", rows, reactions, decimal_string, [&](hsize_t i, std::int64_t* out) {
                    for (hsize_t j = 0; j < reactions; ++j)
                        out[j] = converted<std::int64_t>(m->head[i][j]);
                });
        }
        return write_matrix<std::string>(file, "modes", rows, reactions, decimal_string,
                                         [&](hsize_t i, std::string* out) {
                                             for (hsize_t j = 0; j < reactions; ++j)
                                                 out[j] = decimal(m->head[i][j]);
                                         });
    });
}

}  // namespace

bool write_modes_file(const char* path, Wide_View modes, const network_model& model,
                      const char* version, const std::string& network_sha256) {
    // The caller reports a failure in its own words; HDF5's error stack would only add noise.
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);

    std::vector<std::string> reactions;
    std::vector<std::string> metabolites;
    read_list(model.enzymes.get(), reactions);
    read_list(model.metabolite_list.get(), metabolites);
    // The model flags irreversible reactions; the file flags the reversible ones.
    std::vector<std::uint8_t> reversible(reactions.size());
    for (std::size_t j = 0; j < reversible.size(); ++j)
        reversible[j] = model.rev->head[j] == 1 ? 0 : 1;
    std::vector<std::uint8_t> external(metabolites.size());
    for (std::size_t i = 0; i < external.size(); ++i) external[i] = model.ext->head[i] == 1;

    Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    if (!access.valid()) return false;
#if H5_VERSION_GE(1, 10, 7)
    // The file is new and nobody else opens it before it is renamed into place; a file system
    // without locks must not stop the run.
    H5Pset_file_locking(access.get(), false, true);
#endif
    Handle file(H5Fcreate(path, H5F_ACC_TRUNC, H5P_DEFAULT, access.get()), H5Fclose);
    Handle names = string_type(H5T_CSET_UTF8);
    Handle ascii = string_type(H5T_CSET_ASCII);
    if (!file.valid() || !names.valid() || !ascii.valid()) return false;

    const hsize_t columns = reactions.size();
    const mat* N = model.N.get();
    return write_modes(file.get(), modes, columns, ascii.get()) &&
           write_vector(file.get(), "reactions", reactions, names.get()) &&
           write_vector(file.get(), "reversible", reversible, names.get()) &&
           write_vector(file.get(), "metabolites", metabolites, names.get()) &&
           write_vector(file.get(), "external", external, names.get()) &&
           write_matrix<std::int32_t>(file.get(), "stoichiometry", N->rows, columns, names.get(),
                                      [&](hsize_t i, std::int32_t* out) {
                                          std::copy(N->head[i], N->head[i] + columns, out);
                                      }) &&
           write_attribute(file.get(), "version", version, ascii.get()) &&
           write_attribute(file.get(), "network_sha256", network_sha256, ascii.get()) &&
           file.close();
}
