// A small text window for desktop tests: another application whose text we select, read and
// write. Usage: brevilox_target_app [--title T] [--text T] [--password]
// Prints "ready <window id>" once its window is shown, and echoes its text on every change as
// "text <base64>" so tests can check what arrived without accessibility.
#include <QApplication>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&args](const QString &name) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
    };

    QWidget window;
    window.setWindowTitle(option("--title").isEmpty() ? QStringLiteral("Target") : option("--title"));
    auto *layout = new QVBoxLayout(&window);
    QWidget *editor = nullptr;
    if (args.contains("--password")) {
        auto *line = new QLineEdit(option("--text"));
        line->setEchoMode(QLineEdit::Password);
        editor = line;
    } else {
        auto *text = new QTextEdit;
        text->setPlainText(option("--text"));
        QObject::connect(text, &QTextEdit::textChanged, [text] {
            std::printf("text %s\n", text->toPlainText().toUtf8().toBase64().constData());
            std::fflush(stdout);
        });
        editor = text;
    }
    layout->addWidget(editor);
    window.resize(480, 320);
    window.move(100, 100);
    window.show();
    editor->setFocus();
    QTimer::singleShot(0, [&window] {
        std::printf("ready %llu\n", static_cast<unsigned long long>(window.winId()));
        std::fflush(stdout);
    });
    return app.exec();
}
