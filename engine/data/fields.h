#pragma once
// Everything a component or record needs to list its fields: Field() for values, records,
// lists, Ref<T> references inside a file and resources by path.

#include "engine/data/field_visitor.h"
#include "engine/data/ref_field.h"
#include "engine/data/resource_store.h"
