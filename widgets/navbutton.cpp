#include "navbutton.h"
