#include "ui/message_box_proc.h"

TXMessageBoxProc MessageBoxProc = nullptr;
