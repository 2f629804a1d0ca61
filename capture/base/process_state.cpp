/*
 * Holds the one ProcessState object that every file reaches through the extern declaration.
 */
#include "capture/base/process_state.h"

ProcessState process;
