import { describe, expect, it } from 'vitest';
import type { BackendClientType } from '../data/backend-client';
import { saveReservation, setReservationStatus } from './reservation-data';
import { reservationDefaults, reservationPayload } from './reservation-fields';

type Answer = { error: { message: string } | null };

/** Records each write as [table, verb, values, id] and answers from `answers` by table. */
function recordingClient(answers: Record<string, Answer> = {}) {
  const writes: unknown[][] = [];
  const answer = (table: string) => Promise.resolve(answers[table] ?? { error: null });
  const client = {
    from: (table: string) => ({
      insert: (rows: unknown) => {
        writes.push([table, 'insert', rows]);
        return answer(table);
      },
      update: (values: unknown) => ({
        eq: (_column: string, id: string) => {
          writes.push([table, 'update', values, id]);
          return answer(table);
        },
      }),
    }),
  };
  return { client: client as unknown as BackendClientType, writes };
}

const confirmedAtT1 = reservationPayload({ ...reservationDefaults('2026-06-20'), customerName: 'Can', status: 'Confirmed', assignedTableId: 't1' });

describe('saving a reservation', () => {
  it('reserves the table of a confirmed booking after storing it', async () => {
    const { client, writes } = recordingClient();
    expect(await saveReservation(client, confirmedAtT1, 'r1')).toEqual({ error: null });
    expect(writes).toEqual([
      ['reservations', 'update', confirmedAtT1, 'r1'],
      ['tables', 'update', { status: 'Reserved' }, 't1'],
    ]);
  });

  it.each([
    ['pending with a table', { ...confirmedAtT1, status: 'Pending' as const }],
    ['confirmed without a table', { ...confirmedAtT1, table_id: null }],
  ])('%s touches no table', async (_case, payload) => {
    const { client, writes } = recordingClient();
    await saveReservation(client, payload, null);
    expect(writes).toEqual([['reservations', 'insert', [payload]]]);
  });

  it('stops when the booking is refused, and ignores a refused table write', async () => {
    const refused = recordingClient({ reservations: { error: { message: 'hayır' } } });
    expect(await saveReservation(refused.client, confirmedAtT1, null)).toEqual({ error: { message: 'hayır' } });
    expect(refused.writes).toHaveLength(1);

    const tableRefused = recordingClient({ tables: { error: { message: 'hayır' } } });
    expect(await saveReservation(tableRefused.client, confirmedAtT1, null)).toEqual({ error: null });
    expect(tableRefused.writes).toHaveLength(2);
  });
});

describe('a card status step', () => {
  it.each([
    ['Confirmed', 't1', [['reservations', 'update', { status: 'Confirmed' }, 'r1'], ['tables', 'update', { status: 'Reserved' }, 't1']]],
    ['Confirmed', null, [['reservations', 'update', { status: 'Confirmed' }, 'r1']]],
    ['Arrived', null, [['reservations', 'update', { status: 'Arrived' }, 'r1']]],
  ] as const)('to %s with table %s', async (status, tableId, expected) => {
    const { client, writes } = recordingClient();
    expect(await setReservationStatus(client, 'r1', status, tableId)).toEqual({ error: null });
    expect(writes).toEqual(expected);
  });

  it('stops when the status write is refused', async () => {
    const { client, writes } = recordingClient({ reservations: { error: { message: 'hayır' } } });
    expect(await setReservationStatus(client, 'r1', 'Confirmed', 't1')).toEqual({ error: { message: 'hayır' } });
    expect(writes).toHaveLength(1);
  });
});
