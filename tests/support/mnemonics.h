#pragma once
// The Alt+letter keys of a dialog: every one must reach one control only.

#include <QAbstractButton>
#include <QHash>
#include <QLabel>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

namespace quarn::test {

// The captions that carry a mnemonic: buttons and check boxes, labels with a buddy, tabs.
inline QStringList MnemonicCaptions(const QWidget& dialog) {
    QStringList texts;
    for (const auto* button : dialog.findChildren<QAbstractButton*>())
        texts << button->text();
    for (const auto* label : dialog.findChildren<QLabel*>()) {
        if (label->buddy() != nullptr)
            texts << label->text();
    }
    for (const auto* tabs : dialog.findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
    }
    return texts;
}

// The first two captions that share a mnemonic ("A and B"), or nothing.
inline QString SharedMnemonic(const QWidget& dialog) {
    QHash<QChar, QString> seen;
    for (const QString& text : MnemonicCaptions(dialog)) {
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        if (amp < 0 || amp + 1 >= text.size())
            continue;
        const QChar key = text.at(amp + 1).toLower();
        if (seen.contains(key))
            return seen.value(key) + QStringLiteral(" and ") + text;
        seen.insert(key, text);
    }
    return {};
}

}  // namespace quarn::test
