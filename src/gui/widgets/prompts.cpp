/*
 * Holds the interface's out-of-line virtual destructor, shared by all implementations.
 */
#include "gui/widgets/prompts.h"

Prompts::~Prompts() = default;
