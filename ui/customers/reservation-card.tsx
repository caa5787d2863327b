import { RecordCard } from '../frame/record-card';
import { NoteLine, PhoneSign, SignedLine } from './card-lines';
import type { ListedReservation } from './reservation-data';
import { cardStatusStep, ReservationStatusLabels, ReservationStatusStyles, timeOfDay } from './reservation-rules';

interface ReservationCardProps {
  reservation: ListedReservation;
  onEdit: () => void;
  onDelete: () => void;
  onStep: (step: NonNullable<ReturnType<typeof cardStatusStep>>) => void;
}

function tableLine({ tables }: ListedReservation): string {
  return tables ? `${tables.areas?.name ?? ''} / ${tables.name}` : 'Masa atanmadı';
}

export function ReservationCard({ reservation, onEdit, onDelete, onStep }: ReservationCardProps) {
  const step = cardStatusStep(reservation.status);
  return (
    <RecordCard onEdit={onEdit} onDelete={onDelete} className="flex flex-col">
      <div data-testid="reservation-card" className="flex flex-1 flex-col">
        <div className="flex items-center gap-3 pr-20">
          <div className="flex h-14 w-16 shrink-0 items-center justify-center rounded-lg bg-primary/15 text-lg font-bold text-primary">
            {timeOfDay(reservation.time)}
          </div>
          <div className="min-w-0">
            <h3 className="truncate text-lg font-semibold">{reservation.customer_name}</h3>
            <p className="text-sm text-muted-foreground">{reservation.party_size} Kişi</p>
          </div>
        </div>
        <div className="mt-3 mb-4 space-y-1.5 text-sm">
          <SignedLine sign={<PhoneSign />} text={reservation.phone} />
          <p data-testid="reservation-table" className="text-muted-foreground">
            {tableLine(reservation)}
          </p>
          <NoteLine notes={reservation.notes} />
        </div>
        <div className="mt-auto flex items-center justify-between gap-3 border-t border-white/10 pt-3">
          <span
            className={`rounded-full border px-2 py-0.5 text-xs font-semibold ${ReservationStatusStyles[reservation.status] ?? ''}`}
          >
            {ReservationStatusLabels[reservation.status] ?? reservation.status}
          </span>
          {step && (
            <button
              type="button"
              onClick={() => onStep(step)}
              className="rounded-md bg-primary px-3 py-1.5 text-sm font-semibold text-primary-foreground"
            >
              {step.label}
            </button>
          )}
        </div>
      </div>
    </RecordCard>
  );
}
