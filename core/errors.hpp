#pragma once
// The error kinds of the program. Messages are the program's own texts, in UTF-8.

#include <stdexcept>
#include <string>
#include <utility>

namespace tovelin::core {

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ValueError : Error {
    using Error::Error;
};

struct LookupError : Error {
    using Error::Error;
};

struct TypeError : Error {
    using Error::Error;
};

struct ZeroDivisionError : Error {
    using Error::Error;
};

struct FileNotFoundError : Error {
    using Error::Error;
};

struct RuntimeError : Error {
    using Error::Error;
};

// An operating-system error of the file system: the system's message and the path it concerns.
struct FileSystemError : Error {
    FileSystemError(const std::string& system_message, std::string path_)
        : Error(system_message + ": '" + without_nul(path_) + "'"), system_message(system_message),
          path(std::move(path_))
    {
    }
    std::string system_message;
    std::string path;

private:
    // what() is read up to the first NUL byte, so one inside the path is written \0 in the message.
    static std::string without_nul(const std::string& text)
    {
        std::string out = text;
        for (auto at = out.find('\0'); at != std::string::npos; at = out.find('\0', at + 2))
            out.replace(at, 1, "\\0");
        return out;
    }
};

} // namespace tovelin::core
