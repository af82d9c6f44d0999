#pragma once
// The window's modal boxes and its folder dialog, behind one seam: the plain Qt calls by default,
// replaced in tests by answers given in advance.

#include <QMessageBox>
#include <QString>
#include <QWidget>

namespace tovelin::gui {

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void information(QWidget* parent, const QString& title, const QString& text);
    virtual void warning(QWidget* parent, const QString& title, const QString& text);
    // A question with the buttons Yes and No and no default button; returns the button pressed.
    virtual QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text);
    // The folder picked, or an empty text when the dialog was cancelled.
    virtual QString existing_directory(QWidget* parent, const QString& caption, const QString& start);
};

} // namespace tovelin::gui
