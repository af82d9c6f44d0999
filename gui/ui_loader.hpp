#pragma once
// Forms are Qt Designer files read at run time from UI_DIR; their named objects are bound by name.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace tovelin::gui {

// The objects of a loaded form, by object name, in the order they were bound. It owns nothing.
class FormBindings {
public:
    // Binds `object` under `name`; a name bound before keeps its place and gets the new object.
    void bind(const QString& name, QObject* object);

    // The object bound under `name` as a T, or null when nothing is bound there or it is no T.
    template <class T>
    T* get(const QString& name) const
    {
        return qobject_cast<T*>(object(name));
    }

    // The bound object as a T; one of another kind, or none, is an error of the form (TypeError).
    template <class T>
    T* require(const QString& name) const
    {
        T* typed = get<T>(name);
        if (!typed)
            throw_wrong_kind(name, T::staticMetaObject.className());
        return typed;
    }

    QObject* object(const QString& name) const;
    bool contains(const QString& name) const { return _objects.contains(name); }
    const QStringList& names() const { return _order; }  // in binding order

private:
    [[noreturn]] static void throw_wrong_kind(const QString& name, const char* kind);

    QHash<QString, QObject*> _objects;
    QStringList _order;
};

// Loads the form `file_name` (inside UI_DIR) into a new, hidden widget with `parent` as its parent.
// Throws core::FileNotFoundError when the file cannot be opened, core::RuntimeError when it is no form.
QWidget* load_ui(const QString& file_name, QWidget* parent = nullptr);

// Binds each of `names`, in order, to the descendant of `root` with that object name (widgets,
// layouts and actions alike). Throws core::LookupError at the first missing name; earlier ones stay bound.
void bind_children(FormBindings& target, const QObject* root, const QStringList& names);

} // namespace tovelin::gui
