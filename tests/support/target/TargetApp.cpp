// A small text window for desktop tests: another application whose text we select, read and
// write. It shows a line edit, a multi-line editor and a password field.
//
// Usage: brevilox_target_app [--title T] [--text T | --text-file PATH] [--focus line|editor|password|button]
//                            [--password]
// --text (or the file's UTF-8 content) goes into the focused field; the editor has the focus unless
// --focus says otherwise, and --password is short for --focus password.
// Prints "ready <window id>" once its window is shown. Echoes the focused field's text on every
// change as "text <base64>", and every field's text as "field <name> <base64>", so tests can check
// what arrived without accessibility.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

void echo(const char *field, const QString &text, bool focused)
{
    const QByteArray encoded = text.toUtf8().toBase64();
    std::printf("field %s %s\n", field, encoded.constData());
    if (focused) {
        std::printf("text %s\n", encoded.constData());
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&args](const QString &name) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
    };

    QString focus = option("--focus");
    if (focus.isEmpty()) {
        focus = args.contains("--password") ? QStringLiteral("password") : QStringLiteral("editor");
    }
    QString text = option("--text");
    if (const QString path = option("--text-file"); !path.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 2;
        }
        text = QString::fromUtf8(file.readAll());
    }

    QWidget window;
    window.setWindowTitle(option("--title").isEmpty() ? QStringLiteral("Target") : option("--title"));
    auto *layout = new QVBoxLayout(&window);

    auto *line = new QLineEdit;
    line->setObjectName("line");
    line->setAccessibleName("line");
    auto *editor = new QTextEdit;
    editor->setObjectName("editor");
    editor->setAccessibleName("editor");
    auto *password = new QLineEdit;
    password->setObjectName("password");
    password->setAccessibleName("password");
    password->setEchoMode(QLineEdit::Password);
    auto *button = new QPushButton(QStringLiteral("Button"));
    button->setObjectName("button");

    if (focus == "line") {
        line->setText(text);
    } else if (focus == "password") {
        password->setText(text);
    } else if (focus == "button") {
        editor->setPlainText(text);
    } else {
        focus = QStringLiteral("editor");
        editor->setPlainText(text);
    }

    QObject::connect(line, &QLineEdit::textChanged,
                     [focus](const QString &t) { echo("line", t, focus == "line"); });
    QObject::connect(password, &QLineEdit::textChanged,
                     [focus](const QString &t) { echo("password", t, focus == "password"); });
    QObject::connect(editor, &QTextEdit::textChanged,
                     [focus, editor] { echo("editor", editor->toPlainText(), focus == "editor"); });

    layout->addWidget(line);
    layout->addWidget(editor);
    layout->addWidget(password);
    layout->addWidget(button);
    window.resize(480, 320);
    window.move(100, 100);
    window.show();
    QWidget *focused = focus == "line" ? static_cast<QWidget *>(line)
                       : focus == "password" ? static_cast<QWidget *>(password)
                       : focus == "button"   ? static_cast<QWidget *>(button)
                                             : static_cast<QWidget *>(editor);
    focused->setFocus();
    QTimer::singleShot(0, [&window] {
        std::printf("ready %llu\n", static_cast<unsigned long long>(window.winId()));
        std::fflush(stdout);
    });
    return app.exec();
}
