#pragma once

// The shell puts the application together; nothing below it may include it.
#include "shell/VellicotApp.h"
