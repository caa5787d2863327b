import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { BackendClient } from '../data/backend-client';
import { inputClassName } from '../frame/form-field';
import { useRecordForm } from '../frame/record-form';
import { RecordListPage } from '../frame/record-list-page';
import { useRecordWrites } from '../frame/record-writes';
import { ReservationCard } from './reservation-card';
import { deleteReservation, reservationDayQuery, saveReservation, tableChoiceQuery } from './reservation-data';
import { checkReservation, reservationDefaults, reservationFields, reservationPayload } from './reservation-fields';
import { ReservationFormFields } from './reservation-form-fields';
import { currentUtcDay } from './reservation-rules';
import { useReservationStatus } from './status-step';

const texts = {
  heading: 'Rezervasyonlar',
  line: 'Masalar ve şezlonglar için rezervasyon takibi.',
  addButton: '+ Yeni Rezervasyon',
  formHeadingNew: 'Yeni Rezervasyon Ekle',
  formHeadingEdit: 'Rezervasyon Düzenle',
  emptyText: 'Yeni bir rezervasyon ekleyerek masa ve şezlong doluluklarını planlayın.',
  emptyButton: 'Rezervasyon Ekle',
};

export function ReservationsPage() {
  const [selectedDay, setSelectedDay] = useState(currentUtcDay);
  const list = useQuery(reservationDayQuery(selectedDay));
  const tables = useQuery(tableChoiceQuery);
  // A reset puts the date back to the day shown at that moment.
  const form = useRecordForm(reservationDefaults(selectedDay));
  const changeStatus = useReservationStatus();
  const writes = useRecordWrites(form, {
    page: 'reservations',
    check: checkReservation,
    toPayload: ({ fields }) => reservationPayload(fields),
    save: (payload, editingId) => saveReservation(BackendClient, payload, editingId),
    remove: (id) => deleteReservation(BackendClient, id),
    texts: {
      inserted: 'Rezervasyon başarıyla eklendi',
      updated: 'Rezervasyon güncellendi',
      deleteQuestion: 'Bu rezervasyonu silmek istediğinize emin misiniz?',
      deleted: 'Rezervasyon başarıyla silindi',
      deleteFailedPrefix: 'Silme hatası: ',
    },
  });

  const dayPicker = (
    <input
      type="date"
      aria-label="Gün"
      className={`${inputClassName} w-40! scheme-dark`}
      value={selectedDay}
      onChange={(event) => setSelectedDay(event.target.value)}
    />
  );

  return (
    <section data-screen="reservations">
      <RecordListPage
        texts={{ ...texts, emptyHeading: `${selectedDay} tarihi için rezervasyon bulunmuyor` }}
        isLoading={list.isPending}
        rows={list.data ?? []}
        form={form}
        saving={writes.saving}
        onSubmit={writes.submitForm}
        headerExtra={dayPicker}
        onAdd={() => {
          form.resetForm();
          form.open();
        }}
        onEmptyAdd={form.open}
        fields={<ReservationFormFields form={form} tables={tables.data ?? []} />}
        renderCard={(reservation) => (
          <ReservationCard
            key={reservation.id}
            reservation={reservation}
            onEdit={() => form.startEdit(reservation.id, reservationFields(reservation))}
            onDelete={() => writes.deleteRecord(reservation.id)}
            onStep={(step) =>
              changeStatus({
                id: reservation.id,
                status: step.to,
                tableId: step.withTable ? reservation.table_id : null,
              })
            }
          />
        )}
      />
    </section>
  );
}
