#include "MirrelDlg.h"

CMirrelDlg::CMirrelDlg(QWidget* parent) : QDialog(parent) { setWindowTitle("MirrelLine"); }

void CMirrelDlg::OnCountProgress(const std::string&, std::int64_t) {}
