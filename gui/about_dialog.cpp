/*
 * Fills the about form and runs it modally. The form's widgets are first bound by name into a
 * FormBindings, and the labels and the button box are then reached through that holder, so the
 * binding has to come before either is touched.
 */
#include "gui/about_dialog.hpp"

#include "core/errors.hpp"
#include "core/version.hpp"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>

#include <memory>
#include <string>

namespace tovelin::gui {

namespace {

void set_label(const FormBindings& holder, const char* name, const std::string& utf8)
{
    holder.require<QLabel>(QString::fromLatin1(name))->setText(QString::fromStdString(utf8));
}

} // namespace

void fill_about(FormBindings& holder, const QWidget* dialog)
{
    namespace v = core::version;
    bind_children(holder, dialog, ABOUT_NAMES);

    // The identity's fields go in unescaped: they are the program's own texts.
    set_label(holder, "labelName", std::string(v::app_name));
    set_label(holder, "labelVersion", "Verzija " + std::string(v::version));
    set_label(holder, "labelAuthor",
              "Autor: " + std::string(v::author) + "<br>E-mail: <a href='mailto:" + std::string(v::email) + "'>" +
                  std::string(v::email) + "</a><br><a href='" + std::string(v::website) + "'>" +
                  std::string(v::website) + "</a>");
    set_label(holder, "labelCopyright", "© " + std::string(v::year) + " " + std::string(v::author));
}

void show_about(QWidget* parent)
{
    // Destroyed when it closes, or when binding fails before it was shown.
    const std::unique_ptr<QWidget> form(load_ui(QStringLiteral("about.ui"), parent));
    // The cast gives null when the form's root is some other widget; the exception then unwinds
    // through the unique_ptr, which deletes the form.
    auto* dialog = qobject_cast<QDialog*>(form.get());
    if (!dialog)
        throw core::TypeError("Obrazac about.ui mora biti dijalog (QDialog).");

    FormBindings holder;
    fill_about(holder, dialog);
    // The button box only emits accepted; this connection turns the signal into closing the
    // dialog, which ends exec().
    QObject::connect(holder.require<QDialogButtonBox>(QStringLiteral("buttonBox")), &QDialogButtonBox::accepted,
                     dialog, &QDialog::accept);
    dialog->exec();
}

} // namespace tovelin::gui
