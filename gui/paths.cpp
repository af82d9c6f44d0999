/*
 * Derives the program's folders from the location of its executable and hands them out as
 * references into one shared static record. The accessors all go through folders(), so whichever
 * is called first fills the whole record. The export folder is independent of that record and is
 * looked up on disk.
 */
#include "gui/paths.hpp"

#include "gui/platform.hpp"

#include <QDir>
#include <QFileInfo>

namespace tovelin::gui {

namespace {

struct Folders {
    QString base;
    QString ui;
    QString resources;
    QString images;
    QString app_icon;
};

const Folders& folders()
{
    // Initialisation of a local static runs once even with several threads. Inside, the order
    // matters: images needs resources, and app_icon needs images.
    static const Folders value = [] {
        Folders f;
        // Resolving links lets a program started through a link find the folders beside the real
        // file.
        f.base = QDir::toNativeSeparators(QFileInfo(platform::executable_path()).canonicalPath());
        f.ui = join_path(f.base, QStringLiteral("ui"));
        f.resources = join_path(f.base, QStringLiteral("resources"));
        f.images = join_path(f.resources, QStringLiteral("images"));
        f.app_icon = join_path(f.images, QStringLiteral("TOVELIN_icon.png"));
        return f;
    }();
    return value;
}

} // namespace

const QString& BASE_DIR() { return folders().base; }
const QString& UI_DIR() { return folders().ui; }
const QString& RESOURCES_DIR() { return folders().resources; }
const QString& IMAGES_DIR() { return folders().images; }
const QString& APP_ICON() { return folders().app_icon; }

QString join_path(const QString& folder, const QString& name)
{
    return QDir::toNativeSeparators(QDir(folder).filePath(name));
}

QString default_output_dir()
{
    const QString home = QDir::homePath();
    for (const QString& candidate :
         {join_path(home, QStringLiteral("Documents")), join_path(home, QStringLiteral("Dokumenti")), home}) {
        if (QFileInfo(candidate).isDir())
            return QDir::toNativeSeparators(candidate);
    }
    return QDir::toNativeSeparators(QDir::currentPath());
}

} // namespace tovelin::gui
