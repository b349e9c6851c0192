/*
 * Turns integer matrices into numpy arrays that own their values. For a Wide_Mat,
 * record_width_needed picks the narrowest fitting dtype, and the values are copied one by one.
 * Values too wide for 64 bits become Python integers parsed from their decimal text.
 */
#include "python/records.h"

#include <cstdint>
#include <vector>

namespace py = pybind11;

namespace {

template <typename W, typename T>
py::array machine_integers(const basic_mat<T>* m) {
    py::array_t<W> array(std::vector<py::ssize_t>{m->rows, m->columns});
    auto values = array.template mutable_unchecked<2>();
    for (int i = 0; i < m->rows; ++i) {
        // converted<W> narrows each value to the width chosen by the caller's width check.
        for (int j = 0; j < m->columns; ++j) values(i, j) = converted<W>(m->head[i][j]);
    }
    return array;
}

// Python's integers are made from the decimal digits, which every width writes alike.
template <typename T>
py::array python_integers(const basic_mat<T>* m) {
    py::list rows;
    for (int i = 0; i < m->rows; ++i) {
        py::list row;
        for (int j = 0; j < m->columns; ++j) {
            // reinterpret_steal takes over the new reference that PyLong_FromString returns.
            row.append(py::reinterpret_steal<py::object>(
                PyLong_FromString(decimal(m->head[i][j]).c_str(), nullptr, 10)));
        }
        rows.append(row);
    }
    const py::object numpy = py::module_::import("numpy");
    return numpy.attr("array")(rows, py::arg("dtype") = "O").template cast<py::array>();
}

}  // namespace

py::array numpy_rows(const Wide_Mat& m, int columns) {
    if (m.empty() || m.rows() == 0)
        return py::array_t<std::int32_t>(std::vector<py::ssize_t>{0, columns});
    return m.visit([](const auto* record) -> py::array {
        switch (record_width_needed(record)) {
            case width_index<int>:
                return machine_integers<std::int32_t>(record);
            case width_index<std::int64_t>:
                return machine_integers<std::int64_t>(record);
            default:
                return python_integers(record);
        }
    });
}

py::array numpy_rows(const mat* m) { return machine_integers<std::int32_t>(m); }
