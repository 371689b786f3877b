#include "common/platform/program.h"

#include "common/platform/messagebox.h"
#include "common/platform/shortcutfilter.h"
#include "common/textfile/originals.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include <cerrno>
#include <utility>

namespace orv::platform {

namespace {

// The launch request travels in the child's environment; it is not a setting for users.
constexpr char kStartMinimizedVariable[] = "ORV_START_MINIMIZED";

std::function<void()>& endHook() {
    static std::function<void()> h;
    return h;
}

// exit() stops every running event loop, also that of a modal box. With no loop running yet it
// would be lost (exec() starts afresh), so the request then waits in the event queue until a
// loop runs, also past events processed before exec() is called.
void exitEventLoops() {
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), &exitEventLoops,
                                  Qt::QueuedConnection);
}

} // namespace

void setupApplication(QApplication& app) {
    // The user's locale governs number formats; Qt's own texts are Japanese whatever it is.
    QLocale::setDefault(QLocale::system());
    const QString translatorName = QStringLiteral("orvQtTranslations");
    if (!app.findChild<QTranslator*>(translatorName, Qt::FindDirectChildrenOnly)) {
        auto* translator = new QTranslator(&app);
        translator->setObjectName(translatorName);
        if (translator->load(QStringLiteral("qtbase_ja"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QApplication::installTranslator(translator);
        else
            delete translator; // the texts stay English; nothing else depends on them
    }

    // The windows ask for the fonts by the names they were designed with; these are the
    // metric-compatible fonts that stand in for them.
    QFont::insertSubstitutions(
        QStringLiteral("ＭＳ ゴシック"),
        {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP")});
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});

    installMenuShortcutPriority(app);
}

void endProgram() {
    if (endHook()) {
        endHook()();
        return;
    }
    // Guarded pointers: closing one window may delete another.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows << w;
    for (const QPointer<QWidget>& w : windows) {
        if (!w || !w->isVisible())
            continue;
        w->close();
        if (w)
            w->hide(); // a window that refuses to close still goes
    }
    exitEventLoops();
}

void useOriginalsFolder(QWidget* window, const QString& folder) {
    textfile::setOriginalsFolder(folder);
    QTimer::singleShot(0, window, [window, folder] {
        const QList<textfile::LeftOriginal> left = textfile::takeLeftOriginals(folder);
        if (!left.isEmpty())
            MsgBox(window, textfile::leftOriginalsNotice(left), textfile::kLeftOriginalsTitle,
                   BoxWarning);
    });
}

void setEndProgramHook(std::function<void()> hook) {
    endHook() = std::move(hook);
}

core::Status startProgramMinimized(const QString& executablePath) {
    const QString what = QStringLiteral("プログラムを起動できません。");
    const QFileInfo info(executablePath);
    if (!info.exists())
        return core::Failure{what, executablePath, QStringLiteral("ファイルが見つかりません。")};
    if (info.isDir() || !info.isExecutable())
        return core::Failure{what, executablePath,
                             QStringLiteral("実行できるファイルではありません。")};

    QProcess process;
    process.setProgram(info.absoluteFilePath());
    // An empty working folder: the child starts in the caller's current folder.
    process.setWorkingDirectory(QString());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kStartMinimizedVariable), QStringLiteral("1"));
    process.setProcessEnvironment(env);
#ifdef Q_OS_WIN
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* args) {
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = SW_SHOWMINIMIZED;
    });
#endif
    errno = 0;
    if (!process.startDetached()) {
        // What a session's limits refuse (processes, memory, open files) in words of our own;
        // Qt's own text for the rest.
        const int error = errno;
        QString reason = process.errorString();
        if (error == EAGAIN)
            reason = QStringLiteral("同時に動かせるプログラムの数が上限に達しています。");
        else if (error == ENOMEM)
            reason = QStringLiteral("メモリが足りません。");
        else if (error == EMFILE || error == ENFILE)
            reason = QStringLiteral("開いているファイルが多すぎます。");
        return core::Failure{what, executablePath, reason};
    }
    return core::success();
}

bool takeStartMinimizedRequest() {
    const bool requested = qEnvironmentVariable(kStartMinimizedVariable) == QLatin1String("1");
    qunsetenv(kStartMinimizedVariable);
    return requested;
}

} // namespace orv::platform
