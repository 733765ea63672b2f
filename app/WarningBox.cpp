#include "WarningBox.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace mirrel::app {

void ShowWarningBox(QWidget* owner, std::string_view text) {
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                    QMessageBox::Ok, owner);
    // Paths are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace mirrel::app
