import { inputClassName } from '../frame/form-field';

interface LookupSelectProps {
  value: string;
  onChange: (value: string) => void;
  placeholder: string;
  rows: readonly { id: string; name: string }[];
}

/** A required choice of one looked-up row by its id, starting at a disabled empty option. */
export function LookupSelect({ value, onChange, placeholder, rows }: LookupSelectProps) {
  return (
    <select required value={value} onChange={(e) => onChange(e.target.value)} className={inputClassName}>
      <option value="" disabled>
        {placeholder}
      </option>
      {rows.map((row) => (
        <option key={row.id} value={row.id}>
          {row.name}
        </option>
      ))}
    </select>
  );
}
