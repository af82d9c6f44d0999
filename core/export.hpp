#pragma once
// Writing a result as two CSV files: the temperature matrix and, beside it, the node coordinates.

#include "core/solver.hpp"

#include <string>

namespace tovelin::core {

struct ExportRequest {
    std::string path;       // the temperature file, UTF-8
    const Snapshot& result; // a snapshot or a final result; only T, x and y are read
};

struct ExportAnswer {
    std::string path;
    std::string coords_path;
};

// The coordinates file's path: `path` without a ".csv" ending of any case, then "_koordinate.csv".
std::string coordinates_path(const std::string& path);

// Writes the temperature file, then the coordinates file. Throws FileSystemError with the system's
// message and the path that failed; a failed temperature file leaves the coordinates file untouched,
// and a path holding a NUL byte is refused (as an invalid argument) before anything is written.
ExportAnswer export_temperature_csv(const ExportRequest& data);

} // namespace tovelin::core
