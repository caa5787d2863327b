import type { QueryKey } from '@tanstack/react-query';

/** What makes one read differ from another under the same key. */
export interface ReadShape {
  select: string;
  filter?: string;
  order?: string;
}

/**
 * Several screens read under one key with different columns, filters or orders. Each read gets an
 * entry of its own below the key, so it is never served another read's rows, while a mark of the
 * key (a prefix) still reaches every one of them.
 */
export function readKey(key: QueryKey, shape: ReadShape): QueryKey {
  return [...key, { select: shape.select, filter: shape.filter ?? '', order: shape.order ?? '' }];
}
