/*
 * Writes a temperature matrix and its node coordinates as two comma-separated files. Both go
 * through a buffered writer that collects text in memory and hands it to the C library in large
 * blocks. The temperature file is finished and closed before the coordinates file is opened, under
 * a name derived from the first. A failing system call becomes an exception carrying the path, and
 * the writer's destructor then closes the file. A writer must be closed explicitly to succeed,
 * because its last block is written only then.
 */
#include "core/export.hpp"

#include "core/errors.hpp"
#include "core/numfmt.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <filesystem>
#endif

namespace tovelin::core {

namespace {

// The files are opened in binary mode, so these two bytes reach the disk unchanged on every
// platform.
constexpr std::string_view line_end = "\r\n";
constexpr std::string_view x_comment = "# x [m] (kolone matrice T)";
constexpr std::string_view y_comment = "# y [m] (redovi matrice T)";
constexpr std::string_view coordinates_suffix = "_koordinate.csv";

// The system's message for the last failed call; some C libraries leave errno unset on a short write.
FileSystemError system_error(const std::string& path)
{
    // This works only because errno is cleared before each call that may fail; otherwise a stale
    // code from an earlier call could be reported.
    const int code = errno != 0 ? errno : EIO;
    return FileSystemError(std::generic_category().message(code), path);
}

std::FILE* open_for_writing(const std::string& path)
{
#ifdef _WIN32
    // The paths are UTF-8; the narrow C functions on Windows would read them in the ANSI code page.
    const std::filesystem::path native(std::u8string(path.begin(), path.end()));
    return _wfopen(native.c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

// A file created (or emptied) for writing, filled through one large buffer; closed on every path out.
class OutputFile {
public:
    // If opening fails, the exception leaves the constructor, so the destructor does not run and
    // there is no file to close.
    explicit OutputFile(std::string path) : _path(std::move(path))
    {
        errno = 0;
        _file = open_for_writing(_path);
        if (_file == nullptr)
            throw system_error(_path);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile()
    {
        if (_file != nullptr)
            std::fclose(_file); // only after an error, which is already on its way
    }

    // Text that does not fit in the free space first forces a flush, so output keeps its order
    // even when a piece larger than the whole buffer is written directly.
    void put(std::string_view text)
    {
        if (_buffer.size() - _used < text.size())
            flush();
        if (text.size() > _buffer.size()) {
            write(text.data(), text.size());
            return;
        }
        _used = std::copy(text.begin(), text.end(), _buffer.begin() + _used) - _buffer.begin();
    }

    void put_fixed(double value, int decimals)
    {
        // The number is formatted straight into the buffer, so room for the longest possible text
        // must be free beforehand; its real length is known only afterwards.
        if (_buffer.size() - _used < NUMBER_TEXT_CAPACITY)
            flush();
        _used = write_fixed(_buffer.data() + _used, value, decimals) - _buffer.data();
    }

    void close()
    {
        flush();
        std::FILE* file = _file;
        // Cleared before fclose, since the stream is gone even when closing fails, and the
        // destructor must not close it a second time.
        _file = nullptr;
        errno = 0;
        // The C library may hold back data until this point, so a full disk can show up only here.
        if (std::fclose(file) != 0)
            throw system_error(_path);
    }

private:
    // The fill count is reset only after a successful write; a failed one throws past it.
    void flush()
    {
        write(_buffer.data(), _used);
        _used = 0;
    }

    void write(const char* data, std::size_t size)
    {
        errno = 0;
        if (size > 0 && std::fwrite(data, 1, size, _file) != size)
            throw system_error(_path);
    }

    std::string _path;
    std::FILE* _file = nullptr;
    std::array<char, 1 << 16> _buffer;
    std::size_t _used = 0;
};

void write_temperatures(const std::string& path, const Field& T)
{
    OutputFile file(path);
    for (Eigen::Index row = 0; row < T.rows(); ++row) {
        for (Eigen::Index column = 0; column < T.cols(); ++column) {
            if (column > 0)
                file.put(",");
            file.put_fixed(T(row, column), 4);
        }
        file.put(line_end);
    }
    file.close();
}

void put_coordinate_line(OutputFile& file, const Vector& values)
{
    for (Eigen::Index i = 0; i < values.size(); ++i) {
        if (i > 0)
            file.put(",");
        // Six significant digits, so 0.123456789 is written as 0.123457.
        file.put(format_general(values[i], 6));
    }
    file.put(line_end);
}

void write_coordinates(const std::string& path, const Vector& x, const Vector& y)
{
    OutputFile file(path);
    file.put(x_comment);
    file.put(line_end);
    put_coordinate_line(file, x);
    file.put(y_comment);
    file.put(line_end);
    put_coordinate_line(file, y);
    file.close();
}

// Only ASCII capitals are lowered, which keeps the test independent of the locale and leaves the
// other bytes of a UTF-8 path alone.
bool ends_with_csv(std::string_view path)
{
    constexpr std::string_view ending = ".csv";
    if (path.size() < ending.size())
        return false;
    const std::string_view tail = path.substr(path.size() - ending.size());
    return std::equal(tail.begin(), tail.end(), ending.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

} // namespace

std::string coordinates_path(const std::string& path)
{
    // "plate.CSV" has 9 characters, 5 are kept, and the result is "plate_koordinate.csv";
    // "plate.txt" keeps its ending and becomes "plate.txt_koordinate.csv".
    const std::size_t kept = ends_with_csv(path) ? path.size() - 4 : path.size();
    return path.substr(0, kept) + std::string(coordinates_suffix);
}

ExportAnswer export_temperature_csv(const ExportRequest& data)
{
    // The system reads a path only up to a NUL byte: both files would land under the cut name.
    if (data.path.find('\0') != std::string::npos)
        throw FileSystemError(std::generic_category().message(EINVAL), data.path);
    write_temperatures(data.path, data.result.T);
    ExportAnswer answer{data.path, coordinates_path(data.path)};
    // If this second write fails, the finished temperature file stays on disk.
    write_coordinates(answer.coords_path, data.result.x, data.result.y);
    return answer;
}

} // namespace tovelin::core
