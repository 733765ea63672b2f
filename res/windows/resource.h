// Resource and control ids of the Windows program, shared by the resource script and the code.
#pragma once

#define IDD_MAIN_DIALOG 102
#define IDR_MAINFRAME 128
#define IDC_STATUSBAR 111
#define IDC_PATH 1000
#define IDC_BROWSE 1001
#define IDC_TOTAL 1003
#define IDC_PROJECT_TYPE 1004
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
