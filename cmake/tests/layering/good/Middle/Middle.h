/*
 * Names Core without including Core.h, which itself includes this header.
 */
#pragma once

class Core;
