// MainWindow: export of the shown result into a folder the user picks.

#include "gui/main_window.hpp"

#include "core/errors.hpp"
#include "core/export.hpp"
#include "gui/canvases.hpp"
#include "gui/paths.hpp"

#include <QDateTime>
#include <QFileInfo>

namespace tovelin::gui {

void MainWindow::export_results()
{
    // The null test must come first, since the last condition dereferences `result`. A result at
    // step 0 has no computed time step behind it and is refused like a missing one.
    if (!result || _is_running() || result->step == 0) {
        _dialogs->information(window.get(), QStringLiteral("Info"), QStringLiteral("Nema završenih rezultata za izvoz."));
        return;
    }
    const QString start = _last_output && !_last_output->isEmpty() ? *_last_output : default_output_dir();
    const QString folder = _dialogs->existing_directory(
        window.get(), QStringLiteral("Odaberite folder za snimanje rezultata"), start);
    // An empty path means the dialog was cancelled; returning before the assignment below keeps
    // the earlier folder as the next starting point.
    if (folder.isEmpty())
        return;
    _last_output = folder;

    // Taken once, so that both images and the CSV file carry the same stamp.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QStringList names{QStringLiteral("Tovelin_polje_") + stamp + QStringLiteral(".png"),
                      QStringLiteral("Tovelin_centar_") + stamp + QStringLiteral(".png"),
                      QStringLiteral("Tovelin_polje_") + stamp + QStringLiteral(".csv")};
    // The files are written one after another, and a failure ends the export with the earlier ones
    // left in the folder. Errors of other kinds pass on to the guarded slot that called this
    // method.
    try {
        canvas_contour->save_png(join_path(folder, names[0]), 150);
        canvas_center->save_png(join_path(folder, names[1]), 150);
        const core::ExportAnswer answer =
            core::export_temperature_csv({join_path(folder, names[2]).toStdString(), *result});
        // The CSV export chooses the path of its coordinates file itself, so that name is known
        // only from its answer.
        names << QFileInfo(QString::fromStdString(answer.coords_path)).fileName();
    } catch (const core::FileSystemError& e) {
        _dialogs->warning(window.get(), QStringLiteral("Greška"),
                          QStringLiteral("Izvoz nije uspio:\n") + QString::fromStdString(e.what())
                              + QStringLiteral("\n\nProvjerite imate li pravo pisanja u folder:\n") + folder);
        return;
    }
    _dialogs->information(window.get(), QStringLiteral("Izvoz završen"),
                          QStringLiteral("Sačuvano u:\n") + folder + QStringLiteral("\n\n• ")
                              + names.join(QStringLiteral("\n• ")));
}

} // namespace tovelin::gui
