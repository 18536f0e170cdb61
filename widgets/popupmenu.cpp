#include "popupmenu.h"
