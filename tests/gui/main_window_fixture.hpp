#pragma once
// A main window whose boxes and folder dialog answer from a script, and helpers to drive it.

#include "gui/dialogs.hpp"
#include "gui/main_window.hpp"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tovelin::gui::testing {

struct ShownBox {
    QString kind;  // "information", "warning" or "question"
    QString title;
    QString text;
    bool under_override_cursor = false;  // whether an application cursor was set while it showed
};

inline bool override_cursor_set()
{
    return QGuiApplication::overrideCursor() != nullptr;
}

class ScriptedDialogs : public Dialogs {
public:
    void information(QWidget*, const QString& title, const QString& text) override
    {
        shown.push_back({QStringLiteral("information"), title, text, override_cursor_set()});
    }
    void warning(QWidget*, const QString& title, const QString& text) override
    {
        shown.push_back({QStringLiteral("warning"), title, text, override_cursor_set()});
    }
    QMessageBox::StandardButton question(QWidget*, const QString& title, const QString& text) override
    {
        shown.push_back({QStringLiteral("question"), title, text, override_cursor_set()});
        return answer;
    }
    QString existing_directory(QWidget*, const QString& caption, const QString& start) override
    {
        folder_requests.push_back({caption, start});
        return folder;
    }

    std::vector<ShownBox> shown;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QString folder;
    std::vector<std::pair<QString, QString>> folder_requests;  // caption, start folder
};

// Lets queued signals and timers run until `done` holds or `timeout_ms` has passed.
inline bool process_until(const std::function<bool()>& done, int timeout_ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline void process_for(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        mw = std::make_unique<MainWindow>(std::move(scripted));
    }
    void TearDown() override { mw.reset(); }

    QLineEdit* edit(const char* name) const { return mw->field(name); }
    void set(const char* name, const QString& text) const { edit(name)->setText(text); }

    // A free material of density 1 and specific heat 1 on a 1 m × 1 m plate with equal steps, so
    // that the diffusivity is `k` and the Fourier number follows from dt alone.
    void use_unit_plate(const char* k, const char* step) const
    {
        mw->comboMaterial->setCurrentText(QStringLiteral("Slobodan izbor"));
        set("editRho", QStringLiteral("1"));
        set("editCp", QStringLiteral("1"));
        set("editK", QString::fromLatin1(k));
        for (const char* name : {"editXdim", "editYdim"})
            set(name, QStringLiteral("1"));
        for (const char* name : {"editDx", "editDy"})
            set(name, QString::fromLatin1(step));
    }

    // Starts a run and lets it end; false when it did not end in time.
    bool run_to_end(int timeout_ms = 120000)
    {
        mw->start_simulation();
        return process_until([&] { return !mw->_is_running() && mw->btnStart->isEnabled(); }, timeout_ms);
    }

    std::unique_ptr<MainWindow> mw;
    ScriptedDialogs* dialogs = nullptr;
};

} // namespace tovelin::gui::testing
