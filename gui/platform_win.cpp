/*
 * Implements the platform seam with Win32 calls and converts their results to Qt types. The
 * functions keep no state between calls; program_icon relies on executable_path to find the file
 * whose icons it extracts.
 */
#ifdef _WIN32
#include "gui/platform.hpp"

#include <QImage>
#include <QPixmap>
#include <QString>

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace tovelin::gui::platform {

QString executable_path()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        // A path that does not fit is cut and reported with the full buffer size, so only a
        // smaller length proves it complete. Otherwise the buffer doubles, from 260 to 520
        // characters and so on.
        if (length < buffer.size())
            return QString::fromWCharArray(buffer.data(), static_cast<qsizetype>(length));
        buffer.resize(buffer.size() * 2);
    }
}

QString temp_dir()
{
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    QString path = QString::fromWCharArray(buffer, static_cast<qsizetype>(length));
    // GetTempPathW ends its path with a backslash, which the callers of temp_dir do not expect.
    while (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return path;
}

QString null_device()
{
    return QStringLiteral("NUL:");
}

void set_taskbar_identity()
{
    // Looked up at run time: a shell without the function simply leaves the default identity.
    using SetAppId = HRESULT(WINAPI*)(PCWSTR);
    HMODULE shell = LoadLibraryW(L"shell32.dll");
    if (!shell)
        return;
    const auto set_app_id =
        reinterpret_cast<SetAppId>(GetProcAddress(shell, "SetCurrentProcessExplicitAppUserModelID"));
    // The temporary string lives until the call returns; wchar_t has 16 bits on Windows, so the
    // UTF-16 data fits the cast.
    if (set_app_id)
        set_app_id(reinterpret_cast<PCWSTR>(QString::fromLatin1(app_user_model_id).utf16()));
}

QIcon program_icon()
{
    QIcon icon;
    const std::wstring exe = executable_path().toStdWString();
    // Index -1 with no arrays extracts nothing and returns the number of icons; zero leaves the
    // result empty.
    const UINT count = ExtractIconExW(exe.c_str(), -1, nullptr, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
        HICON large_icon = nullptr;
        HICON small_icon = nullptr;
        ExtractIconExW(exe.c_str(), static_cast<int>(index), &large_icon, &small_icon, 1);
        for (HICON handle : {large_icon, small_icon}) {
            if (!handle)
                continue;
            // The image holds its own copy of the pixels, so the handle can be destroyed next.
            // Extracted icons belong to the caller and would otherwise leak.
            icon.addPixmap(QPixmap::fromImage(QImage::fromHICON(handle)));
            DestroyIcon(handle);
        }
    }
    return icon;
}

} // namespace tovelin::gui::platform
#endif
