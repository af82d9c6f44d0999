/*
 * Builds a widget tree from a form file and gives its named objects a lookup table. load_ui
 * creates the tree, bind_children searches it by object name, and FormBindings keeps the pointers
 * found. The table holds plain pointers, so it must not be used after the form's objects are
 * destroyed.
 */
#include "gui/ui_loader.hpp"

#include "core/errors.hpp"
#include "gui/paths.hpp"

#include <QDir>
#include <QFile>
#include <QUiLoader>

namespace tovelin::gui {

void FormBindings::bind(const QString& name, QObject* object)
{
    // Tested before the insert below, which would make the name look bound already and keep it out
    // of _order.
    if (!_objects.contains(name))
        _order.append(name);
    _objects.insert(name, object);
}

QObject* FormBindings::object(const QString& name) const
{
    return _objects.value(name, nullptr);
}

void FormBindings::throw_wrong_kind(const QString& name, const char* kind)
{
    throw core::TypeError("U .ui fajlu objekat '" + name.toStdString() + "' nije " + kind);
}

QWidget* load_ui(const QString& file_name, QWidget* parent)
{
    const QString path = join_path(UI_DIR(), file_name);
    QFile file(path);  // closed by its destructor on every way out, an exception included
    if (!file.open(QIODevice::ReadOnly))
        throw core::FileNotFoundError("Ne mogu otvoriti " + path.toStdString());

    QUiLoader loader;
    // Relative references inside a form (icons, images) resolve against the folder of the forms.
    loader.setWorkingDirectory(QDir(UI_DIR()));
    // With a null parent the caller has to delete the widget; otherwise the parent does.
    QWidget* widget = loader.load(&file, parent);
    file.close();
    if (!widget)
        throw core::RuntimeError("Greška pri učitavanju " + path.toStdString());
    return widget;
}

void bind_children(FormBindings& target, const QObject* root, const QStringList& names)
{
    for (const QString& name : names) {
        // Searches all levels below root, but not root itself.
        QObject* found = root->findChild<QObject*>(name, Qt::FindChildrenRecursively);
        if (!found)
            throw core::LookupError("U .ui fajlu nedostaje objekat '" + name.toStdString() + "'");
        target.bind(name, found);
    }
}

} // namespace tovelin::gui
