#include "framecodec.h"
