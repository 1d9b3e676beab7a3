/*
 * Provides the one out-of-line definition of the Prompts destructor, which is defaulted.
 */
#include "app/prompts.h"

Prompts::~Prompts() = default;
