#include "platform/quarn_cmdline.h"

#include <QCommandLineParser>
#include <cstdio>

namespace quarn {

namespace {

constexpr int ExitUsage = 2;

void Write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Quarn shows today's Discordian date and the Erisian time."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption minimized(QStringLiteral("minimized"),
                                       QStringLiteral("Start in the notification area."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(minimized);

    CommandLine command;
    if (!parser.parse(arguments)) {
        command.action = CommandLine::Action::Error;
        command.text = parser.errorText();
        return command;
    }
    if (!parser.positionalArguments().isEmpty()) {
        command.action = CommandLine::Action::Error;
        command.text =
            QStringLiteral("Unexpected argument: '%1'.").arg(parser.positionalArguments().first());
        return command;
    }
    if (parser.isSet(help)) {
        command.action = CommandLine::Action::Help;
        // Without an application object Qt cannot name the program in the usage line.
        command.text =
            parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("quarn"));
    } else if (parser.isSet(version)) {
        command.action = CommandLine::Action::Version;
        command.text = QStringLiteral("quarn %1\n").arg(QString::fromLatin1(Version));
    }
    command.minimized = parser.isSet(minimized);
    return command;
}

int RunCommandLine(const CommandLine& command) {
    switch (command.action) {
        case CommandLine::Action::Help:
        case CommandLine::Action::Version:
            Write(stdout, command.text);
            return 0;
        case CommandLine::Action::Error:
            Write(stderr, QStringLiteral("quarn: %1\nTry 'quarn --help' for more information.\n")
                              .arg(command.text));
            return ExitUsage;
        case CommandLine::Action::Start:
            break;
    }
    return 0;
}

}  // namespace quarn
