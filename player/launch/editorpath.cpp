#include "player/launch/editorpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace orv::player::launch {

namespace {

QString inFolder(const QString& folder, const QString& name) {
    // A root already ends with its separator.
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

core::Result<QString> chooseEditor(const QString& quizFolder, const QString& programFolder) {
    const QString beside = inFolder(quizFolder, kEditorExecutable);
    // A dangling link counts as no editor: there is nothing to start there.
    if (QFileInfo::exists(beside))
        return beside;
    if (!programFolder.isEmpty()) {
        const QString installed = inFolder(programFolder, kEditorExecutable);
        if (QFileInfo::exists(installed))
            return installed;
        return core::Failure{
            QStringLiteral("プログラムを起動できません。"), beside,
            QStringLiteral(
                "ファイルが見つかりません。orvello と同じフォルダー（%1）にもありません。"
                "kardo を問題のフォルダーか、orvello と同じフォルダーに置いてください。")
                .arg(QDir::toNativeSeparators(installed))};
    }
    return core::Failure{QStringLiteral("プログラムを起動できません。"), beside,
                         QStringLiteral("ファイルが見つかりません。")};
}

QString programFolder() {
#ifdef Q_OS_LINUX
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    // The link reads "PATH (deleted)" once the file was replaced (a package upgrade); its folder
    // is still the one the new executable is installed in.
    return QFile::decodeName(QByteArray::fromStdString(exe.parent_path().string()));
#else
    return QCoreApplication::applicationDirPath();
#endif
}

} // namespace orv::player::launch
