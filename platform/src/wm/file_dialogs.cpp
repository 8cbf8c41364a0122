// The common file dialogs: QFileDialog (Qt's own, the same on every system) with
// the program's filters, title, directory and filter index. The dialog only lists:
// it opens no file it shows, and keeps no history of folders anywhere.
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QSettings>

#include "../internal.h"
#include "modal_seam.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "text.h"
#include "widgets.h"
#include "wm.h"

namespace platform::wm {

namespace {

std::string FileTitle(const std::string& path) {
    const auto slash = path.find_last_of("/\\:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "*.PRS;*.BMP" as Qt writes it: patterns apart by blanks, matched without regard to case.
QString QtFilter(const std::pair<std::string, std::string>& f) {
    QString patterns = ToQt(f.second);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    return ToQt(f.first) + QStringLiteral(" (") + patterns + QStringLiteral(")");
}

// Icons and kinds from what the listing tells (folder or file, the name's
// extension). Qt's own provider names a file's kind from its content when its name
// does not tell, reading the start of every such file in the folder.
class ListingIcons : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override { return icon(info.isDir() ? Folder : File); }
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QStringLiteral("Folder");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("File") : suffix.toUpper() + QStringLiteral(" File");
    }
};

// The file dialog reads and writes its folder history in a settings file that
// every Qt program of the user shares (QtProject.conf); this program keeps none.
// Qt's shared settings are sent to a folder that cannot exist (the program file
// itself), so nothing is read from them and nothing is written.
void KeepNoToolkitSettings() {
    static bool done = false;
    if (done) return;
    done = true;
    const QString nowhere = QCoreApplication::applicationFilePath() + QStringLiteral("/no-settings");
    QSettings::setDefaultFormat(QSettings::IniFormat);
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, nowhere);
}

bool Fill(OpenFileName& ofn, const std::string& path, int filterIndex) {
    // The program's buffer, when it has one, must hold the full path and its terminating zero.
    if (ofn.maxFile != 0 && path.size() + 1 > ofn.maxFile) return false;
    ofn.file = path;
    ofn.fileTitle = FileTitle(path);
    if (filterIndex > 0) ofn.filterIndex = filterIndex;
    return true;
}

bool Run(OpenFileName& ofn, bool save) {
    if (ModalSeamOn() || !PlatformReady()) {
        RecordFileDialog(testing::ShownFileDialog{ofn.title, ofn.filters, ofn.filterIndex, save, ofn.extraFilters});
        const std::optional<FileDialogAnswer> answer = TakeFileDialogAnswer();
        if (!answer || !answer->path) return false;
        return Fill(ofn, *answer->path, answer->filterIndex);
    }
    Window* owner = FindWindow(ofn.owner);
    while (owner && owner->IsChild()) owner = FindWindow(owner->parent);
    KeepNoToolkitSettings();
    static ListingIcons icons;
    QPointer<QFileDialog> dialog = new QFileDialog(owner ? owner->host.data() : nullptr, ToQt(ofn.title), PathToQt(ofn.initialDir));
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    // Before the listing's first entries arrive (they are taken in by the event loop).
    dialog->setIconProvider(&icons);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save || !ofn.fileMustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!ofn.overwritePrompt) dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    QStringList filters;
    for (const auto& f : ofn.filters) filters << QtFilter(f);
    for (const auto& f : ofn.extraFilters) filters << QtFilter(f);
    if (!filters.isEmpty()) {
        dialog->setNameFilters(filters);
        const int index = std::clamp(ofn.filterIndex <= 0 ? 1 : ofn.filterIndex, 1, static_cast<int>(filters.size()));
        dialog->selectNameFilter(filters[index - 1]);
    }
    if (!ofn.file.empty()) dialog->selectFile(PathToQt(ofn.file));
    if (ofn.hook) {
        // The hook answers the dialog's colour request (the program's grey).
        const Hdc dc = ScratchSurface();
        if (dc) {
            const LResult brush = ofn.hook(0, WM_CTLCOLOR, dc, MAKELONG(0, CTLCOLOR_DLG));
            if (brush) {
                QPalette pal = dialog->palette();
                pal.setColor(QPalette::Window, detail::BrushColor(dc, static_cast<Hbrush>(brush)));
                dialog->setPalette(pal);
            }
            detail::DestroyImageSurface(dc);
        }
    }
    dialog->setWindowModality(Qt::ApplicationModal);
    bool finished = false;
    QObject::connect(dialog, &QFileDialog::finished, dialog, [&finished] { finished = true; });
    dialog->show();
    RunModalLoop([&] { return finished || dialog.isNull(); }, nullptr);
    bool ok = false;
    if (dialog) {
        if (dialog->result() == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
            const int index = static_cast<int>(filters.indexOf(dialog->selectedNameFilter())) + 1;
            ok = Fill(ofn, PathFromQt(dialog->selectedFiles().first()), index);
        }
        dialog->hide();
        delete dialog.data();
    }
    return ok;
}

}  // namespace

}  // namespace platform::wm

namespace platform {

std::vector<std::pair<std::string, std::string>> SplitFilterString(const std::string& filter) {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (filter.empty()) return pairs;
    // The last character is the separator the program chose.
    const char sep = filter.back();
    std::vector<std::string> parts;
    std::string current;
    for (std::size_t i = 0; i + 1 < filter.size(); ++i) {
        if (filter[i] == sep) {
            parts.push_back(current);
            current.clear();
        } else {
            current += filter[i];
        }
    }
    parts.push_back(current);
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty()) continue;
        pairs.emplace_back(parts[i], parts[i + 1]);
    }
    return pairs;
}

bool GetOpenFileName(OpenFileName& ofn) { return wm::Run(ofn, false); }
bool GetSaveFileName(OpenFileName& ofn) { return wm::Run(ofn, true); }

}  // namespace platform
