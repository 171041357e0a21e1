// Kinds of the user's map objects (the `nType` of a user map object) and of
// the map's drawing events.
#pragma once

enum MapObjKind {
  MAP_OBJ_POINT = 1,
  MAP_OBJ_RECTANGLE = 2,
  MAP_OBJ_POLYGON = 3,
  MAP_OBJ_SEARCH_AREA = 4,  // drawn for the track-in-fence search, never stored
  MAP_OBJ_LINE = 9,
  MAP_OBJ_CIRCLE = 10,
};
