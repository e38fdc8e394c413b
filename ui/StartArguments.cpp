// SPDX-License-Identifier: MIT
#include "ui/StartArguments.h"

bool AsksForFolderAutomation(const QStringList& arguments)
{
    if (arguments.isEmpty()) return false;
    const QString& first = arguments.first();
    const QLatin1String word("change");
    if (first.size() != word.size()) return false;
    for (int i = 0; i < first.size(); ++i) {
        QChar c = first.at(i);
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
        if (c != QLatin1Char(word.at(i))) return false;
    }
    return true;
}
