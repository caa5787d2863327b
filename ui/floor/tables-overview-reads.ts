// Reads of the tables overview: the active areas and the active tables, each under its shared key.
import { queryOptions } from '@tanstack/react-query';
import { ActiveRowFilter } from '../data/active-rows';
import { BackendClient } from '../data/backend-client';
import { areaKeys, tableKeys } from '../data/query-keys';
import { readKey } from '../data/read-key';
import type { AreaRecord, TableRecord } from '../data/records';
import { readAllRows } from '../data/read-rows';

export type AreaTab = Pick<AreaRecord, 'id' | 'name'>;

export const overviewAreasQuery = queryOptions({
  queryKey: readKey(areaKeys.all, { select: 'id, name', filter: ActiveRowFilter, order: 'sort_order' }),
  queryFn: () =>
    readAllRows<AreaTab>(() =>
      BackendClient.from('areas').select('id, name').or(ActiveRowFilter).order('sort_order', { ascending: true }),
    ),
});

export const overviewTablesQuery = queryOptions({
  queryKey: readKey(tableKeys.all, { select: '*', filter: ActiveRowFilter, order: 'name' }),
  queryFn: () =>
    readAllRows<TableRecord>(() =>
      BackendClient.from('tables').select('*').or(ActiveRowFilter).order('name', { ascending: true }),
    ),
});
