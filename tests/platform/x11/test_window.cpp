// A small window of another process for the desktop tests: known class and title, a text field
// with the focus, and a clipboard it can fill or report on request.
//   vellicot_test_window --class NAME --title TITLE [--gtk-id ID]
// Prints "window <id>" once it is shown, then "text <field text>" after every change.
// Commands on stdin: "copy-text <text>", "copy-image", "copy-rich", "report-clipboard", "title <t>", "quit".
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCommandLineParser>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <unistd.h>

namespace {

// Flushes after every line because the test reads stdout line by line through a pipe, where output
// would otherwise sit in the buffer and never reach TestWindow's readers.
void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// One solid colour fills all 8x6 pixels, so whatever pixel is sampled, the report reads "image=8x6
// pixel=#0ac81e" (10, 200, 30 in hex).
QImage testImage()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    return image;
}

// Uses its own short-lived display connection to set _GTK_APPLICATION_ID as an 8-bit UTF8_STRING
// on the window, replacing any earlier value. Without a display the window simply has no such
// property.
void setGtkApplicationId(WId window, const QByteArray &id)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return;
    XChangeProperty(display, window, XInternAtom(display, "_GTK_APPLICATION_ID", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(id.constData()), int(id.size()));
    XCloseDisplay(display);
}

// Builds one line from whatever formats the clipboard holds, in a fixed order: text, then html,
// then image. For example, a copy-image clipboard gives "clipboard text=picture caption image=8x6
// pixel=#0ac81e". An empty clipboard gives just "clipboard".
void reportClipboard()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    QString line = QStringLiteral("clipboard");
    if (data && data->hasText())
        line += QStringLiteral(" text=") + data->text();
    // html reports only 1 or 0, for whether the markup still contains the bold "rich" of
    // copy-rich, not the markup itself.
    if (data && data->hasHtml())
        line +=
            QStringLiteral(" html=") + QString::number(data->html().contains(QLatin1String("<b>rich</b>")));
    if (data && data->hasImage()) {
        // The pixel is read at (0, 0) and printed as #rrggbb.
        const QImage image = qvariant_cast<QImage>(data->imageData());
        line += QStringLiteral(" image=%1x%2 pixel=%3")
                    .arg(image.width())
                    .arg(image.height())
                    .arg(QColor(image.pixel(0, 0)).name());
    }
    say(line);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("class"), QStringLiteral("window class"), QStringLiteral("name")});
    parser.addOption({QStringLiteral("title"), QStringLiteral("window title"), QStringLiteral("title")});
    parser.addOption({QStringLiteral("gtk-id"), QStringLiteral("GTK application id"), QStringLiteral("id")});
    parser.process(app);
    // Without --class, Qt's default application name is kept.
    if (parser.isSet(QStringLiteral("class")))
        QApplication::setApplicationName(parser.value(QStringLiteral("class")));

    QLineEdit field;
    field.setWindowTitle(parser.value(QStringLiteral("title")));
    field.resize(400, 40);
    QObject::connect(&field, &QLineEdit::textChanged,
                     [](const QString &text) { say(QStringLiteral("text ") + text); });
    // Shown, activated and focused so that the field becomes the frontmost window and receives
    // typed or pasted keys.
    field.show();
    field.activateWindow();
    field.setFocus();
    // winId() creates the native window if needed, so the property can be set right away.
    if (parser.isSet(QStringLiteral("gtk-id")))
        setGtkApplicationId(field.winId(), parser.value(QStringLiteral("gtk-id")).toUtf8());
    // Queued to run once the event loop is running, after show, so "window <id>" (the decimal
    // winId) means the window exists. TestWindow::start waits for this line and parses the id.
    QTimer::singleShot(0, &field, [&field] { say(QStringLiteral("window %1").arg(field.winId())); });

    // Commands arrive on stdin, watched by the event loop so the window stays responsive between
    // them.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&field, &input] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        // A read of 0 means the test closed the pipe or exited, and a negative read is an error.
        // Both end the program. The notifier is disabled first so it does not fire again on the
        // closed descriptor.
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        // A single read may carry several commands. Each is split on newlines, and empty lines are
        // dropped.
        const QStringList lines = QString::fromUtf8(buffer, n).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            // The first word is the command, and everything after the first space is the argument,
            // spaces included. For example, "title second – ✓" gives the command "title" and the
            // argument "second – ✓".
            const QString command = line.section(QLatin1Char(' '), 0, 0);
            const QString argument = line.section(QLatin1Char(' '), 1);
            if (command == QLatin1String("copy-text")) {
                QGuiApplication::clipboard()->setText(argument, QClipboard::Clipboard);
                // "copied" is the answer line that TestWindow::ask waits for.
                say(QStringLiteral("copied"));
            } else if (command == QLatin1String("copy-image")) {
                // The clipboard takes ownership of the QMimeData passed to setMimeData, so it is
                // not deleted here.
                auto *data = new QMimeData;
                data->setImageData(testImage());
                // The caption is offered as text beside the image, so another program can see that
                // the copy arrived just by reading text.
                data->setText(QStringLiteral("picture caption"));
                QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
                say(QStringLiteral("copied"));
            } else if (command == QLatin1String("copy-rich")) {
                auto *data = new QMimeData;
                data->setHtml(QStringLiteral("<p>some <b>rich</b> text</p>"));
                data->setText(QStringLiteral("some rich text"));
                QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
                say(QStringLiteral("copied"));
            } else if (command == QLatin1String("report-clipboard")) {
                reportClipboard();
            } else if (command == QLatin1String("title")) {
                field.setWindowTitle(argument);
                // "titled" tells the asker that the title has been set.
                say(QStringLiteral("titled"));
            } else if (command == QLatin1String("quit")) {
                QCoreApplication::quit();
            }
        }
    });
    return app.exec();
}
