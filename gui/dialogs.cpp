/*
 * Forwards each request to the matching static Qt dialog, which blocks until the user closes it,
 * and keeps no state between calls.
 */
#include "gui/dialogs.hpp"

#include <QFileDialog>

namespace tovelin::gui {

void Dialogs::information(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::information(parent, title, text);
}

void Dialogs::warning(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::warning(parent, title, text);
}

QMessageBox::StandardButton Dialogs::question(QWidget* parent, const QString& title, const QString& text)
{
    // Escape counts as No here, since No is the one button with a rejecting role.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No);
}

QString Dialogs::existing_directory(QWidget* parent, const QString& caption, const QString& start)
{
    return QFileDialog::getExistingDirectory(parent, caption, start);
}

} // namespace tovelin::gui
