import { describe, expect, it } from 'vitest';
import { closedForm, recordFormReducer, type RecordFormState } from './record-form';

interface Fields {
  name: string;
  sort: string;
}

const defaults: Fields = { name: '', sort: '0' };
const stored: Fields = { name: 'Bahçe', sort: '3' };
const run = (...actions: Parameters<typeof recordFormReducer<Fields>>[1][]) =>
  actions.reduce<RecordFormState<Fields>>(recordFormReducer, closedForm(defaults));

describe('record form states', () => {
  it('opens closed with the defaults', () => {
    expect(run()).toEqual({ formOpen: false, editingId: null, fields: defaults, copied: null });
  });

  it('adds: open keeps what was typed, reset closes and clears', () => {
    const typed = run({ type: 'open' }, { type: 'set', name: 'name', value: 'Teras' });
    expect(typed).toMatchObject({ formOpen: true, editingId: null, fields: { name: 'Teras', sort: '0' } });
    const reset = recordFormReducer(typed, { type: 'reset', fields: defaults });
    expect(reset).toEqual(closedForm(defaults));
  });

  it('edits from any state, a second card replacing every field', () => {
    const first = run(
      { type: 'open' },
      { type: 'set', name: 'name', value: 'x' },
      { type: 'edit', id: 'a', fields: stored },
    );
    expect(first).toEqual({ formOpen: true, editingId: 'a', fields: stored, copied: stored });
    const second = recordFormReducer(first, { type: 'edit', id: 'b', fields: { name: 'Bar', sort: '1' } });
    expect(second).toMatchObject({ editingId: 'b', fields: { name: 'Bar', sort: '1' } });
  });

  it('keeps what startEdit copied while fields change, so a save can tell changed fields', () => {
    const edited = run({ type: 'edit', id: 'a', fields: stored }, { type: 'set', name: 'sort', value: '9' });
    expect(edited.copied).toEqual(stored);
    expect(edited.fields.sort).toBe('9');
  });
});
